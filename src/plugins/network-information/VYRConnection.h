#pragma once
// Tells the page its connection type ("wifi", "cellular" or "none") when it asks, and again on
// every change, to the callback of the latest `getConnectionInfo`. Changes that happened while
// the app was in the background are told when it returns.
#include <memory>
#include <optional>
#include <string>

#include "host/NotificationCenter.h"
#include "host/VYRPlugin.h"
#include "plugins/network-information/VYRReachability.h"

namespace vyr {

class VYRConnection : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRConnection"; }
  const ActionTable& actions() const override;

  void getConnectionInfo(const VYRInvokedUrlCommand& command);

  void pluginInitialize() override;
  void onPause();
  void onResume();
  void updateConnectionType(const Notification& notification);
  void updateReachability(const std::shared_ptr<VYRReachability>& reachability);
  static std::string w3cConnectionTypeFor(const VYRReachability* reachability);
  // The current type to the latest caller.
  void sendPluginResult();

  std::string connectionType = "none";
  std::shared_ptr<VYRReachability> internetReach;

 private:
  std::optional<std::string> callbackId_;
};

}  // namespace vyr
