#include "backends/gtk/sensors/GtkNetworkRoute.h"

#include <NetworkManager.h>
#include <gio/gio.h>

#include <functional>
#include <string_view>
#include <utility>

#include "backends/gtk/GLibKit.h"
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

bool isModem(NMActiveConnection* active) {
  std::string_view type = nm_active_connection_get_connection_type(active) ? nm_active_connection_get_connection_type(active) : "";
  if (type == NM_SETTING_GSM_SETTING_NAME || type == NM_SETTING_CDMA_SETTING_NAME) return true;
  if (type != NM_SETTING_BLUETOOTH_SETTING_NAME) return false;
  // A Bluetooth connection is a modem when it dials out (DUN), not when it joins a network (PAN).
  NMRemoteConnection* connection = nm_active_connection_get_connection(active);
  NMSettingBluetooth* bluetooth = connection ? nm_connection_get_setting_bluetooth(NM_CONNECTION(connection)) : nullptr;
  const char* kind = bluetooth ? nm_setting_bluetooth_get_connection_type(bluetooth) : nullptr;
  return kind && std::string_view(kind) == NM_SETTING_BLUETOOTH_TYPE_DUN;
}

class NetworkManagerWatcher : public platform::ReachabilityWatcher, public ChangeNotifier {
 public:
  explicit NetworkManagerWatcher(Ref<NMClient> client) : client_(std::move(client)) {}
  std::optional<std::uint32_t> flags() override {
    NMClient* client = client_.get();
    if (!nm_client_get_nm_running(client)) return std::nullopt;
    NMActiveConnection* primary = nm_client_get_primary_connection(client);
    if (!primary || nm_client_get_state(client) < NM_STATE_CONNECTED_LOCAL) return 0;
    return isModem(primary) ? kReachable | kIsWWAN : kReachable;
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
  GError* error = nullptr;
  auto client = Ref<NMClient>::adopt(nm_client_new(nullptr, &error));
  g_clear_error(&error);
  if (client && nm_client_get_nm_running(client.get())) return std::make_shared<NetworkManagerWatcher>(std::move(client));
  return std::make_shared<NetworkMonitorWatcher>();
}

}  // namespace vyr::gtk
