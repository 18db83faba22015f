#include "backends/gtk/sensors/GtkNetworkRoute.h"

#include <NetworkManager.h>
#include <gio/gio.h>

#include <functional>
#include <string_view>
#include <utility>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/sensors/NetworkManagerLibrary.h"
#include "backends/gtk/sensors/SystemBusProbe.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

using platform::reachability::kIsWWAN;
using platform::reachability::kReachable;

constexpr int kNetworkManagerWaitMilliseconds = 2000;

class ChangeNotifier {
 public:
  void tell() const {
    if (changed_) changed_();
  }

 protected:
  std::function<void()> changed_;
};

bool isModem(const NetworkManagerLibrary& nm, NMActiveConnection* active) {
  const char* connectionType = nm.activeConnectionGetConnectionType(active);
  std::string_view type = connectionType ? connectionType : "";
  if (type == NM_SETTING_GSM_SETTING_NAME || type == NM_SETTING_CDMA_SETTING_NAME) return true;
  if (type != NM_SETTING_BLUETOOTH_SETTING_NAME) return false;
  // A Bluetooth connection is a modem when it dials out (DUN), not when it joins a network (PAN).
  NMRemoteConnection* connection = nm.activeConnectionGetConnection(active);
  // A remote connection is a connection (an interface it implements): the plain cast of the
  // type macro, which would need the library's type function.
  NMSettingBluetooth* bluetooth = connection ? nm.connectionGetSettingBluetooth(reinterpret_cast<NMConnection*>(connection)) : nullptr;
  const char* kind = bluetooth ? nm.settingBluetoothGetConnectionType(bluetooth) : nullptr;
  return kind && std::string_view(kind) == NM_SETTING_BLUETOOTH_TYPE_DUN;
}

class NetworkManagerWatcher : public platform::ReachabilityWatcher, public ChangeNotifier {
 public:
  NetworkManagerWatcher(const NetworkManagerLibrary& nm, Ref<NMClient> client) : nm_(nm), client_(std::move(client)) {}
  std::optional<std::uint32_t> flags() override {
    NMClient* client = client_.get();
    if (!nm_.clientGetNmRunning(client)) return std::nullopt;
    NMActiveConnection* primary = nm_.clientGetPrimaryConnection(client);
    if (!primary || nm_.clientGetState(client) < NM_STATE_CONNECTED_LOCAL) return 0;
    return isModem(nm_, primary) ? kReachable | kIsWWAN : kReachable;
  }
  bool startNotifier(std::function<void()> changed) override {
    stopNotifier();
    changed_ = std::move(changed);
    for (const char* property : {"notify::" NM_CLIENT_PRIMARY_CONNECTION, "notify::" NM_CLIENT_STATE, "notify::" NM_CLIENT_NM_RUNNING})
      handlers_.connect<void(GObject*, GParamSpec*)>(client_.get(), property, [this](GObject*, GParamSpec*) { tell(); });
    return true;
  }
  void stopNotifier() override {
    handlers_.disconnectAll();
    changed_ = nullptr;
  }

 private:
  const NetworkManagerLibrary& nm_;
  Ref<NMClient> client_;
  SignalScope handlers_;
};

class NetworkMonitorWatcher : public platform::ReachabilityWatcher, public ChangeNotifier {
 public:
  NetworkMonitorWatcher() : monitor_(Ref<GNetworkMonitor>::share(g_network_monitor_get_default())) {}
  std::optional<std::uint32_t> flags() override {
    return g_network_monitor_get_network_available(monitor_.get()) ? kReachable : 0;
  }
  bool startNotifier(std::function<void()> changed) override {
    stopNotifier();
    changed_ = std::move(changed);
    handlers_.connect<void(GNetworkMonitor*, gboolean)>(monitor_.get(), "network-changed", [this](GNetworkMonitor*, gboolean) { tell(); });
    return true;
  }
  void stopNotifier() override {
    handlers_.disconnectAll();
    changed_ = nullptr;
  }

 private:
  Ref<GNetworkMonitor> monitor_;
  SignalScope handlers_;
};

// NetworkManager took its name and answers nothing: whether there is a route is not known (GIO's
// monitor would ask the same service, and wait for it as long).
class SilentRouteWatcher : public platform::ReachabilityWatcher {
 public:
  std::optional<std::uint32_t> flags() override { return std::nullopt; }
  bool startNotifier(std::function<void()>) override { return false; }
  void stopNotifier() override {}
};

}  // namespace

std::shared_ptr<platform::ReachabilityWatcher> GtkReachabilityServices::reachabilityForInternetConnection() {
  // libnm's client waits 25 s for a service that does not answer; this asks first, briefly.
  switch (probeSystemService(NM_DBUS_SERVICE, NM_DBUS_PATH, NM_DBUS_INTERFACE, kNetworkManagerWaitMilliseconds)) {
    case ServiceAnswer::Absent:
      return std::make_shared<NetworkMonitorWatcher>();
    case ServiceAnswer::Silent: {
      static bool told = false;
      if (!std::exchange(told, true)) logLine("NetworkManager does not answer on the system bus: the connection type is unknown.");
      return std::make_shared<SilentRouteWatcher>();
    }
    case ServiceAnswer::Answered:
      break;
  }
  const auto& nm = networkManagerLibrary();
  if (!nm) {
    // As without the service: GIO's monitor tells whether there is a route, not its type.
    static bool told = false;
    if (!std::exchange(told, true)) logLine("NetworkManager answers on the system bus, but the connection type is unknown: %@.", {nm.error()});
    return std::make_shared<NetworkMonitorWatcher>();
  }
  GError* error = nullptr;
  auto client = Ref<NMClient>::adopt(nm->clientNew(nullptr, &error));
  g_clear_error(&error);
  if (client && nm->clientGetNmRunning(client.get())) return std::make_shared<NetworkManagerWatcher>(*nm, std::move(client));
  return std::make_shared<NetworkMonitorWatcher>();
}

}  // namespace vyr::gtk
