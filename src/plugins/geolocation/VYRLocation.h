#pragma once
// The device's position for the page, once (`getLocation`) or on every fix (`addWatch` until
// `clearWatch`). One location manager; updates run only while some caller waits for a fix.
// Time-outs and maximum ages are the page's business: the service keeps no timer.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "host/VYRPlugin.h"
#include "platform/Location.h"

namespace vyr {

struct VYRLocationData {
  std::optional<platform::Location> locationInfo;  // the last fix; kept until the next one
  std::vector<std::string> locationCallbacks;  // one-shot callers, in order of asking
  std::map<std::string, std::optional<std::string>> watchCallbacks;  // watch id → callback id
  bool anyoneWaiting() const { return !locationCallbacks.empty() || !watchCallbacks.empty(); }
};

class VYRLocation : public VYRPlugin,
                    public platform::LocationManagerDelegate,
                    public std::enable_shared_from_this<VYRLocation> {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRLocation"; }
  const ActionTable& actions() const override;

  void getLocation(const VYRInvokedUrlCommand& command);
  void addWatch(const VYRInvokedUrlCommand& command);
  void clearWatch(const VYRInvokedUrlCommand& command);
  void stopLocation(const VYRInvokedUrlCommand& command);

  void pluginInitialize() override;
  // The old page's callers and watches go with it, and so do the updates.
  void onReset() override;

  bool isAuthorized() const;
  bool isLocationServicesEnabled() const;
  void startLocation(bool enableHighAccuracy);
  void stopUpdates();
  // The last fix to the caller; nothing before the first fix.
  void returnLocationInfo(const std::optional<std::string>& callbackId, bool keepCallback);
  // One error to every waiting caller; watches keep their callbacks and stay registered.
  void returnLocationError(int code, const std::optional<std::string>& message);

  void locationManager(platform::LocationManager& manager, const platform::Location& didUpdateToLocation,
                       const std::optional<platform::Location>& fromLocation) override;
  void locationManager(platform::LocationManager& manager, const platform::Error& didFailWithError) override;
  void locationManagerDidChangeAuthorizationStatus(platform::LocationManager& manager, int status) override;

  // The position object the page receives for a fix.
  static Object positionObject(const platform::Location& location);
  // The map key of a watch identifier: text as it is, any other value as its JSON text.
  static std::string watchKey(const std::optional<Value>& identifier);

  bool locationStarted = false;  // updates started by this service and not stopped since
  bool highAccuracyEnabled = false;  // the mode of the running (or requested) updates
  std::optional<VYRLocationData> locationData;

 private:
  VYRLocationData& data();
  std::shared_ptr<platform::LocationManager> locationManager_;
};

}  // namespace vyr
