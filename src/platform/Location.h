#pragma once
// Location fixes from the platform's location manager. A manager is created on the main thread
// and reports there.
#include <limits>
#include <memory>
#include <optional>

#include "platform/UrlRequest.h"

namespace vyr::platform {

struct Location {
  double latitude = 0;  // degrees, negative south
  double longitude = 0;  // degrees, negative west
  double altitude = std::numeric_limits<double>::quiet_NaN();  // metres; NaN when unknown
  double timestamp = 0;  // seconds since the reference date, as the platform clock counts
};

inline constexpr double kLocationAccuracyNearestTenMeters = 10;

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void locationManager(LocationManager& manager, const Location& didUpdateToLocation,
                               const std::optional<Location>& fromLocation) = 0;
  virtual void locationManager(LocationManager& manager, const Error& didFailWithError) = 0;
};

class LocationManager {
 public:
  virtual ~LocationManager() = default;
  virtual void setDesiredAccuracy(double metres) = 0;
  virtual void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) = 0;
  // Asks the user, once, to allow locations while the app is in use.
  virtual void requestWhenInUseAuthorization() = 0;
  virtual void startUpdatingLocation() = 0;
  virtual void stopUpdatingLocation() = 0;
};

class LocationServices {
 public:
  virtual ~LocationServices() = default;
  virtual std::shared_ptr<LocationManager> createLocationManager() = 0;
};

}  // namespace vyr::platform
