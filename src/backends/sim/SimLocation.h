#pragma once
// Location managers of the simulated device: they record what they were asked, and a test
// delivers a fix (or a failure) to every manager that is updating. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/Location.h"

namespace vyr::sim {

class SimLocationManager : public platform::LocationManager {
 public:
  void setDesiredAccuracy(double metres) override { desiredAccuracy = metres; }
  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> d) override { delegate_ = std::move(d); }
  void requestWhenInUseAuthorization() override { ++authorizationRequests; }
  void startUpdatingLocation() override { updating = true; }
  void stopUpdatingLocation() override { updating = false; }

  std::shared_ptr<platform::LocationManagerDelegate> delegate() const { return delegate_.lock(); }
  std::optional<double> desiredAccuracy;
  int authorizationRequests = 0;
  bool updating = false;
  std::optional<platform::Location> lastDelivered;

 private:
  std::weak_ptr<platform::LocationManagerDelegate> delegate_;
};

class SimLocationServices : public platform::LocationServices {
 public:
  std::shared_ptr<platform::LocationManager> createLocationManager() override;

  // The managers still alive, oldest first.
  std::vector<std::shared_ptr<SimLocationManager>> managers() const;
  // Each updating manager's delegate hears of the fix (with the manager's previous one) or the
  // failure. The number of managers told.
  int deliverLocation(const platform::Location& location);
  int failWithError(const platform::Error& error);

 private:
  std::vector<std::weak_ptr<SimLocationManager>> managers_;
};

}  // namespace vyr::sim
