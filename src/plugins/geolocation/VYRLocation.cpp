/*
 * Delivers device positions to one-shot callers and to watches from a single location manager.
 * Requests first register their callback in locationData and then start updates if none run in the
 * wanted accuracy mode; fixes, errors and authorization changes arrive through the delegate
 * methods and answer whoever is registered. locationStarted and highAccuracyEnabled describe the
 * running updates, and the latter also carries the wanted mode across the permission request.
 * Updates end when a fix leaves no watch registered, when the last waiting party is cleared, on
 * stop, on page reset and on most errors.
 */
#include "plugins/geolocation/VYRLocation.h"

#include "base/Json.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace vyr {
namespace {

Object errorObject(int code, const std::string& message) { return Object{{"code", code}, {"message", message}}; }

}  // namespace

const VYRPlugin::ActionTable& VYRLocation::actions() const {
  static const ActionTable table = makeActions<VYRLocation>({{"getLocation", &VYRLocation::getLocation},
                                                              {"addWatch", &VYRLocation::addWatch},
                                                              {"clearWatch", &VYRLocation::clearWatch},
                                                              {"stopLocation", &VYRLocation::stopLocation}});
  return table;
}

void VYRLocation::pluginInitialize() {
  locationManager_ = platform::current().locationServices().createLocationManager();
  // The plugin must already be owned by a shared_ptr here, or the manager is given an empty
  // delegate.
  locationManager_->setDelegate(weak_from_this());
  locationStarted = false;
  highAccuracyEnabled = false;
  locationData.reset();
}

// Creates the record on first use. Code that must not create one, such as clearWatch, tests
// locationData itself.
VYRLocationData& VYRLocation::data() {
  if (!locationData) locationData.emplace();
  return *locationData;
}

bool VYRLocation::isLocationServicesEnabled() const { return platform::current().locationServices().locationServicesEnabled(); }

bool VYRLocation::isAuthorized() const {
  int status = platform::current().locationServices().authorizationStatus();
  // Undetermined counts as allowed, so that the request for permission is reached.
  return status == platform::kAuthorizationStatusAuthorizedAlways ||
         status == platform::kAuthorizationStatusAuthorizedWhenInUse || status == platform::kAuthorizationStatusNotDetermined;
}

// Text is used as it is and other values as their JSON, so the number 7 and the text "7" name the
// same watch, and a missing id becomes "null". addWatch and clearWatch must both go through here
// to find the same entry.
std::string VYRLocation::watchKey(const std::optional<Value>& identifier) {
  if (identifier && identifier->isString()) return identifier->asString();
  return encodeJson(identifier.value_or(Value())).value_or("null");
}

void VYRLocation::getLocation(const VYRInvokedUrlCommand& command) {
  const auto& callbackId = command.callbackId();
  bool enableHighAccuracy = command.argumentAtIndex(0, Value(false))->asBool();
  if (!isLocationServicesEnabled()) {
    commandDelegate()->sendPluginResult(
        *VYRPluginResult::messageAsDictionary(VYRCommandStatus::Error, errorObject(1, "Location services are disabled.")),
        callbackId);
    return;
  }
  auto& waiting = data();
  // Updates in the other accuracy mode do not count: the caller is queued and the manager
  // restarted in the mode asked for.
  bool runningInThisMode = locationStarted && highAccuracyEnabled == enableHighAccuracy;
  if (runningInThisMode && waiting.locationInfo) {
    returnLocationInfo(callbackId, false);
    return;
  }
  // Queued before startLocation, which can fail at once and then answers only those already
  // registered.
  if (callbackId) waiting.locationCallbacks.push_back(*callbackId);
  // Updates in this mode that have not brought a fix yet will answer this caller with the first.
  if (!runningInThisMode) startLocation(enableHighAccuracy);
}

void VYRLocation::addWatch(const VYRInvokedUrlCommand& command) {
  const auto& callbackId = command.callbackId();
  std::string watchId = watchKey(command.argumentAtIndex(0));
  bool enableHighAccuracy = command.argumentAtIndex(1, Value(false))->asBool();
  // Registered first, so that an error or fix raised by the start reaches this watch. Using an id
  // again replaces its callback.
  data().watchCallbacks[watchId] = callbackId;
  if (!isLocationServicesEnabled()) {
    // The watch stays registered, so its callback stays too.
    auto result = VYRPluginResult::messageAsDictionary(VYRCommandStatus::Error, errorObject(1, "Location services are disabled."));
    result->setKeepCallbackAsBool(true);
    commandDelegate()->sendPluginResult(*result, callbackId);
    return;
  }
  // Nothing is sent now; the watch hears the next fix.
  if (locationStarted && highAccuracyEnabled == enableHighAccuracy) return;
  startLocation(enableHighAccuracy);
}

void VYRLocation::clearWatch(const VYRInvokedUrlCommand& command) {
  if (!locationData) return;
  // An unknown id changes nothing, so it cannot end the updates that others rely on.
  if (locationData->watchCallbacks.erase(watchKey(command.argumentAtIndex(0))) == 0) return;
  // One-shot callers still waiting keep the updates alive until their fix.
  if (!locationData->anyoneWaiting()) stopUpdates();
}

void VYRLocation::stopLocation(const VYRInvokedUrlCommand&) { stopUpdates(); }

// Passes through service, permission and undecided checks before touching the manager. The first
// two failures answer everyone registered with code 1, so the caller must have registered itself
// beforehand.
void VYRLocation::startLocation(bool enableHighAccuracy) {
  if (!isLocationServicesEnabled()) {
    returnLocationError(1, "Location services are not enabled.");
    return;
  }
  auto& services = platform::current().locationServices();
  int status = services.authorizationStatus();
  if (!isAuthorized()) {
    std::optional<std::string> message;
    // Other refusals carry no text of their own, and the page gets an empty message.
    if (status == platform::kAuthorizationStatusRestricted) message = "Application's use of location services is restricted.";
    returnLocationError(1, message);
    return;
  }
  if (status == platform::kAuthorizationStatusNotDetermined) {
    // Updates start once the user has decided (the authorization report).
    highAccuracyEnabled = enableHighAccuracy;
    auto& bundle = platform::current().bundle();
    // When both keys are present, the permission for constant use is the one requested.
    if (bundle.objectForInfoDictionaryKey("NSLocationAlwaysUsageDescription"))
      locationManager_->requestAlwaysAuthorization();
    else if (bundle.objectForInfoDictionaryKey("NSLocationWhenInUseUsageDescription"))
      locationManager_->requestWhenInUseAuthorization();
    else
      logLine("[Warning] No NSLocationAlwaysUsageDescription or NSLocationWhenInUseUsageDescription key is defined in the Info.plist file.");
    return;
  }
  // Updates may already run in the other mode; they are ended before the new start.
  locationManager_->stopUpdatingLocation();
  locationManager_->startUpdatingLocation();
  locationStarted = true;
  highAccuracyEnabled = enableHighAccuracy;
  // High accuracy reports movements from 5 on, the normal mode from 10.
  locationManager_->setDistanceFilter(enableHighAccuracy ? 5 : 10);
  locationManager_->setDesiredAccuracy(enableHighAccuracy ? platform::kLocationAccuracyBest
                                                          : platform::kLocationAccuracyNearestTenMeters);
}

// Does nothing when no updates run, so it can be called repeatedly. Callbacks and the last fix are
// left alone; callers who want them gone clear them themselves.
void VYRLocation::stopUpdates() {
  if (!locationStarted || !isLocationServicesEnabled()) return;
  locationManager_->stopUpdatingLocation();
  locationStarted = false;
  highAccuracyEnabled = false;
}

void VYRLocation::onReset() {
  stopUpdates();
  if (locationData) {
    // The ids belong to the old page, so they are dropped without an answer.
    locationData->locationCallbacks.clear();
    locationData->watchCallbacks.clear();
  }
}

// The page's names differ from the platform's in places: horizontalAccuracy becomes accuracy,
// course becomes heading and speed becomes velocity.
Object VYRLocation::positionObject(const platform::Location& location) {
  return Object{{"latitude", location.latitude},
                {"longitude", location.longitude},
                {"altitude", location.altitude},
                {"accuracy", location.horizontalAccuracy},
                {"altitudeAccuracy", location.verticalAccuracy},
                {"heading", location.course},
                {"velocity", location.speed},
                {"timestamp", platform::millisecondsSince1970(location.timestamp)}};
}

void VYRLocation::returnLocationInfo(const std::optional<std::string>& callbackId, bool keepCallback) {
  // Without a fix nothing is sent, and the caller stays unanswered.
  if (!locationData || !locationData->locationInfo) return;
  auto result = VYRPluginResult::messageAsDictionary(VYRCommandStatus::Ok, positionObject(*locationData->locationInfo));
  result->setKeepCallbackAsBool(keepCallback);
  commandDelegate()->sendPluginResult(*result, callbackId);
}

// Reports one failure to everyone registered. One-shot callers are removed from the list and get a
// final answer, while watches stay registered and need a second result that keeps their callback
// for later fixes.
void VYRLocation::returnLocationError(int code, const std::optional<std::string>& message) {
  if (!locationData) return;
  auto failure = errorObject(code, message.value_or(""));
  auto once = VYRPluginResult::messageAsDictionary(VYRCommandStatus::Error, failure);
  auto delegate = commandDelegate();
  auto callers = std::move(locationData->locationCallbacks);
  locationData->locationCallbacks.clear();
  for (const auto& callbackId : callers) delegate->sendPluginResult(*once, callbackId);
  auto toWatch = VYRPluginResult::messageAsDictionary(VYRCommandStatus::Error, failure);
  toWatch->setKeepCallbackAsBool(true);
  for (const auto& [watchId, callbackId] : locationData->watchCallbacks) delegate->sendPluginResult(*toWatch, callbackId);
}

void VYRLocation::locationManager(platform::LocationManager&, const platform::Location& newLocation,
                                  const std::optional<platform::Location>&) {
  auto& waiting = data();
  // Stored before anyone is answered, because returnLocationInfo reads the fix from here.
  waiting.locationInfo = newLocation;
  auto callers = std::move(waiting.locationCallbacks);
  waiting.locationCallbacks.clear();
  for (const auto& callbackId : callers) returnLocationInfo(callbackId, false);
  // With one-shot callers alone, a single fix is enough: they were all answered above, so the
  // updates end.
  if (waiting.watchCallbacks.empty()) {
    stopUpdates();
    return;
  }
  for (const auto& [watchId, callbackId] : waiting.watchCallbacks) returnLocationInfo(callbackId, true);
}

void VYRLocation::locationManager(platform::LocationManager&, const platform::Error& error) {
  logLine("locationManager::didFailWithError %@", {error.localizedFailureReason});
  // Denied becomes code 1 and every other error code 2. Errors that arrive when no updates run are
  // only logged to the page's side of things by the line above.
  if (locationData && locationStarted)
    returnLocationError(error.code == platform::kLocationErrorDenied ? 1 : 2, error.localizedDescription);
  // An unknown location may still be followed by a fix, so updates go on. Other errors end them;
  // watches stay registered and highAccuracyEnabled is kept, so a later authorization change can
  // resume in the same mode.
  if (error.code != platform::kLocationErrorLocationUnknown) {
    locationManager_->stopUpdatingLocation();
    locationStarted = false;
  }
}

void VYRLocation::locationManagerDidChangeAuthorizationStatus(platform::LocationManager&, int) {
  // Only a caller who is waiting for the user's decision makes it start anything.
  if (locationStarted || !locationData || !locationData->anyoneWaiting()) return;
  // Goes through all checks again, so a refusal by the user reaches the waiting callers as an
  // error instead of starting updates.
  startLocation(highAccuracyEnabled);
}

}  // namespace vyr
