/*
 * Keeps the current connection type as a string and sends it to the page's latest callback. A
 * reachability notification and a return to the foreground lead to the same comparison, which
 * sends only when the type differs from the stored one. The notifier is stopped in the background,
 * so the stored type stays at what was last known until the app returns.
 */
#include "plugins/network-information/VYRConnection.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"

namespace vyr {

const VYRPlugin::ActionTable& VYRConnection::actions() const {
  static const ActionTable table = makeActions<VYRConnection>({{"getConnectionInfo", &VYRConnection::getConnectionInfo}});
  return table;
}

void VYRConnection::pluginInitialize() {
  connectionType = "none";
  internetReach = VYRReachability::reachabilityForInternetConnection();
  // Read once before the notifier starts, so a page that asks before any change gets a real value.
  // A null watcher gives "none".
  connectionType = w3cConnectionTypeFor(internetReach.get());
  if (internetReach) internetReach->startNotifier();
  auto& center = NotificationCenter::defaultCenter();
  const VYRPlugin* self = this;
  center.addObserver(self, kNetworkReachabilityChangedNotification, nullptr,
                     [this](const Notification& n) { updateConnectionType(n); });
  center.addObserver(self, notifications::kAppDidEnterBackground, nullptr, [this](const Notification&) { onPause(); });
  center.addObserver(self, notifications::kAppWillEnterForeground, nullptr, [this](const Notification&) { onResume(); });
}

void VYRConnection::getConnectionInfo(const VYRInvokedUrlCommand& command) {
  // Replaces the former id, so an earlier caller hears of no further changes.
  callbackId_ = command.callbackId();
  sendPluginResult();
}

void VYRConnection::sendPluginResult() {
  auto delegate = commandDelegate();
  if (!delegate) return;
  auto result = VYRPluginResult::messageAsString(VYRCommandStatus::Ok, connectionType);
  // The same callback is answered again on later changes, so it must stay open after this one.
  result->setKeepCallbackAsBool(true);
  delegate->sendPluginResult(*result, callbackId_);
}

void VYRConnection::updateConnectionType(const Notification& notification) {
  if (const auto* reachability = std::any_cast<std::shared_ptr<VYRReachability>>(&notification.object))
    updateReachability(*reachability);
}

void VYRConnection::updateReachability(const std::shared_ptr<VYRReachability>& reachability) {
  // A null pointer skips the comparison and sends the stored type again.
  if (reachability) {
    auto type = w3cConnectionTypeFor(reachability.get());
    if (type == connectionType) return;
    connectionType = type;
  }
  sendPluginResult();
}

std::string VYRConnection::w3cConnectionTypeFor(const VYRReachability* reachability) {
  if (!reachability) return "none";
  switch (reachability->currentReachabilityStatus()) {
    case NetworkStatus::ReachableViaWiFi: return "wifi";
    // A cellular route that still has to be set up carries no traffic yet, so it counts as "none".
    case NetworkStatus::ReachableViaWWAN: return reachability->connectionRequired() ? "none" : "cellular";
    case NetworkStatus::NotReachable: return "none";
  }
  return "unknown";
}

void VYRConnection::onPause() {
  if (internetReach) internetReach->stopNotifier();
}

void VYRConnection::onResume() {
  if (!internetReach) return;
  // Listening starts before the status is read, so a change between the two steps is not lost.
  // Going from wifi to cellular in the background is told once here; going away and coming back to
  // wifi is not told.
  internetReach->startNotifier();
  updateReachability(internetReach);
}

}  // namespace vyr
