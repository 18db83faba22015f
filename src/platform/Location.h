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
  double horizontalAccuracy = 0;  // metres; negative when the position is invalid
  double verticalAccuracy = -1;  // metres; negative when unknown
  double course = -1;  // degrees clockwise from north over ground; negative when unknown
  double speed = -1;  // metres per second; negative when unknown
};

inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyNearestTenMeters = 10;

// The user's decision about the app's use of locations.
inline constexpr int kAuthorizationStatusNotDetermined = 0;
inline constexpr int kAuthorizationStatusRestricted = 1;
inline constexpr int kAuthorizationStatusDenied = 2;
inline constexpr int kAuthorizationStatusAuthorizedAlways = 3;
inline constexpr int kAuthorizationStatusAuthorizedWhenInUse = 4;

// Failure codes of the location domain "kCLErrorDomain".
inline constexpr long kLocationErrorLocationUnknown = 0;  // no fix for the moment; updates go on
inline constexpr long kLocationErrorDenied = 1;
inline constexpr long kLocationErrorHeadingFailure = 3;

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void locationManager(LocationManager& manager, const Location& didUpdateToLocation,
                               const std::optional<Location>& fromLocation) = 0;
  virtual void locationManager(LocationManager& manager, const Error& didFailWithError) = 0;
  // The user's decision changed (or was made); delegates that do not ask for it ignore it.
  virtual void locationManagerDidChangeAuthorizationStatus(LocationManager& manager, int status) {
    (void)manager;
    (void)status;
  }
};

class LocationManager {
 public:
  virtual ~LocationManager() = default;
  virtual void setDesiredAccuracy(double metres) = 0;
  // Fixes closer than this to the last one reported are not reported.
  virtual void setDistanceFilter(double metres) = 0;
  virtual void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) = 0;
  // Ask the user, once, to allow locations always or while the app is in use.
  virtual void requestAlwaysAuthorization() = 0;
  virtual void requestWhenInUseAuthorization() = 0;
  virtual void startUpdatingLocation() = 0;
  virtual void stopUpdatingLocation() = 0;
};

class LocationServices {
 public:
  virtual ~LocationServices() = default;
  virtual std::shared_ptr<LocationManager> createLocationManager() = 0;
  // Whether the device's location services are switched on at all.
  virtual bool locationServicesEnabled() = 0;
  virtual int authorizationStatus() = 0;
};

}  // namespace vyr::platform
