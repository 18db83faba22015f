/*
 * Chooses a source of connectivity when a watcher is requested and turns its state into
 * reachability flags. Both watchers ask their GObject afresh whenever `flags` is called and keep
 * no copy; a change signal just tells the caller to ask again. The callback sits in a shared base
 * and the signal connections in a small owner beside it. GLib delivers the signals, so the main
 * context has to run for a change to be noticed.
 */
#include "backends/gtk/window/GtkNetworkRoute.h"

#include <NetworkManager.h>
#include <gio/gio.h>

#include <functional>
#include <string_view>

namespace vyr::gtk {
namespace {

using platform::reachability::kIsWWAN;
using platform::reachability::kReachable;

// Signal connections of one GObject that end with the watcher.
class SignalHandlers {
 public:
  // Borrows the object without taking a reference, so the owner must keep it alive until
  // `disconnect` has run.
  explicit SignalHandlers(gpointer object) : object_(object) {}
  ~SignalHandlers() { disconnect(); }
  void connect(const char* signal, GCallback callback, gpointer data) {
    handlers_.push_back(g_signal_connect(object_, signal, callback, data));
  }
  // Empties the list after cutting the handlers, so the destructor's second call finds nothing and
  // does not touch an object that may be gone by then.
  void disconnect() {
    for (gulong handler : handlers_) g_signal_handler_disconnect(object_, handler);
    handlers_.clear();
  }

 private:
  gpointer object_;
  std::vector<gulong> handlers_;
};

class ChangeNotifier {
 public:
  void tell() const {
    if (changed_) changed_();
  }

 protected:
  std::function<void()> changed_;
};

bool isModem(NMActiveConnection* active) {
  // A null type is replaced before it reaches string_view, whose constructor needs a real string.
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
  explicit NetworkManagerWatcher(NMClient* client) : client_(client), handlers_(client) {}
  ~NetworkManagerWatcher() override {
    // Has to come before the unref, which may free the client; `handlers_` itself is destroyed
    // only after this body.
    handlers_.disconnect();
    g_object_unref(client_);
  }
  std::optional<std::uint32_t> flags() override {
    // No value says that nothing is known because the service has gone, unlike 0, which is a known
    // lack of a route.
    if (!nm_client_get_nm_running(client_)) return std::nullopt;
    NMActiveConnection* primary = nm_client_get_primary_connection(client_);
    if (!primary || nm_client_get_state(client_) < NM_STATE_CONNECTED_LOCAL) return 0;
    return isModem(primary) ? kReachable | kIsWWAN : kReachable;
  }
  bool startNotifier(std::function<void()> changed) override {
    // Drops the earlier connections, since otherwise a second start would have each change told
    // twice.
    stopNotifier();
    changed_ = std::move(changed);
    auto notify = G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { static_cast<NetworkManagerWatcher*>(self)->tell(); });
    // `flags` depends on all three properties. One switch of network can change several of them
    // and so call back more than once.
    for (const char* property : {"notify::" NM_CLIENT_PRIMARY_CONNECTION, "notify::" NM_CLIENT_STATE, "notify::" NM_CLIENT_NM_RUNNING})
      handlers_.connect(property, notify, this);
    return true;
  }
  void stopNotifier() override {
    handlers_.disconnect();
    changed_ = nullptr;
  }

 private:
  NMClient* client_;
  SignalHandlers handlers_;
};

class NetworkMonitorWatcher : public platform::ReachabilityWatcher, public ChangeNotifier {
 public:
  // The default monitor comes without a reference for the caller, so one is taken to match the
  // destructor's unref. `monitor_` is declared before `handlers_`, which is built from it.
  NetworkMonitorWatcher() : monitor_(G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()))), handlers_(monitor_) {}
  ~NetworkMonitorWatcher() override {
    handlers_.disconnect();
    g_object_unref(monitor_);
  }
  std::optional<std::uint32_t> flags() override {
    return g_network_monitor_get_network_available(monitor_) ? kReachable : 0;
  }
  bool startNotifier(std::function<void()> changed) override {
    stopNotifier();
    changed_ = std::move(changed);
    handlers_.connect("network-changed", G_CALLBACK(+[](GNetworkMonitor*, gboolean, gpointer self) {
                        static_cast<NetworkMonitorWatcher*>(self)->tell();
                      }),
                      this);
    return true;
  }
  void stopNotifier() override {
    handlers_.disconnect();
    changed_ = nullptr;
  }

 private:
  GNetworkMonitor* monitor_;
  SignalHandlers handlers_;
};

}  // namespace

std::shared_ptr<platform::ReachabilityWatcher> GtkReachabilityServices::reachabilityForInternetConnection() {
  GError* error = nullptr;
  NMClient* client = nm_client_new(nullptr, &error);
  g_clear_error(&error);
  // The client's reference passes to the watcher here. The choice is final for that watcher: a
  // service that starts later does not replace the GIO monitor.
  if (client && nm_client_get_nm_running(client)) return std::make_shared<NetworkManagerWatcher>(client);
  if (client) g_object_unref(client);
  return std::make_shared<NetworkMonitorWatcher>();
}

}  // namespace vyr::gtk
