#pragma once
// Location managers of the simulated device: they record what they were asked, and a test
// delivers a fix (or a failure, or the user's decision) to the managers. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "backends/sim/SimInstances.h"
#include "platform/Location.h"

namespace vyr::sim {

class SimLocationManager : public platform::LocationManager {
 public:
  void setDesiredAccuracy(double metres) override { desiredAccuracy = metres; }
  void setDistanceFilter(double metres) override { distanceFilter = metres; }
  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> d) override { delegate_ = std::move(d); }
  void requestAlwaysAuthorization() override { ++alwaysAuthorizationRequests; }
  void requestWhenInUseAuthorization() override { ++authorizationRequests; }
  void startUpdatingLocation() override {
    updating = true;
    ++starts;
  }
  void stopUpdatingLocation() override { updating = false; }

  std::shared_ptr<platform::LocationManagerDelegate> delegate() const { return delegate_.lock(); }
  std::optional<double> desiredAccuracy;
  std::optional<double> distanceFilter;
  int authorizationRequests = 0;  // while in use
  int alwaysAuthorizationRequests = 0;
  int starts = 0;
  bool updating = false;
  std::optional<platform::Location> lastDelivered;

 private:
  std::weak_ptr<platform::LocationManagerDelegate> delegate_;
};

class SimLocationServices : public platform::LocationServices {
 public:
  std::shared_ptr<platform::LocationManager> createLocationManager() override;
  bool locationServicesEnabled() override { return enabled; }
  int authorizationStatus() override { return authorization; }

  // The managers still alive, oldest first.
  std::vector<std::shared_ptr<SimLocationManager>> managers() const { return managers_.alive(); }
  // Each updating manager's delegate hears of the fix (with the manager's previous one) or the
  // failure. The number of managers told.
  int deliverLocation(const platform::Location& location);
  int failWithError(const platform::Error& error);
  // The user decides: every manager's delegate hears of the new status.
  void setAuthorizationStatus(int status);

  bool enabled = true;
  int authorization = platform::kAuthorizationStatusAuthorizedWhenInUse;

 private:
  SimInstances<SimLocationManager> managers_;
};

}  // namespace vyr::sim
