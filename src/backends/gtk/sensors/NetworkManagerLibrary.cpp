/*
 * Opens libnm at the first call and looks up by name the functions the network route needs.
 * Callers share the one result, either the filled table or the reason there is none.
 */
#include "backends/gtk/sensors/NetworkManagerLibrary.h"

#include "platform/SharedLibrary.h"

namespace vyr::gtk {

const Expected<NetworkManagerLibrary>& networkManagerLibrary() {
  // A local static is set up once, even with several threads calling. A failure is kept as well:
  // libnm installed later is not noticed until the process restarts.
  static const Expected<NetworkManagerLibrary> loaded = []() -> Expected<NetworkManagerLibrary> {
    auto library = platform::SharedLibrary::open(platform::kNetworkManagerLibrary);
    if (!library) return library.failure();
    NetworkManagerLibrary nm{};
    // Stops at the first name not found, and a partly filled table is never handed out.
    bool complete = library->bind(nm.clientNew, "nm_client_new") && library->bind(nm.clientGetNmRunning, "nm_client_get_nm_running") &&
                    library->bind(nm.clientGetState, "nm_client_get_state") &&
                    library->bind(nm.clientGetPrimaryConnection, "nm_client_get_primary_connection") &&
                    library->bind(nm.activeConnectionGetConnectionType, "nm_active_connection_get_connection_type") &&
                    library->bind(nm.activeConnectionGetConnection, "nm_active_connection_get_connection") &&
                    library->bind(nm.connectionGetSettingBluetooth, "nm_connection_get_setting_bluetooth") &&
                    library->bind(nm.settingBluetoothGetConnectionType, "nm_setting_bluetooth_get_connection_type");
    if (!complete) return fail(std::string(platform::kNetworkManagerLibrary) + " lacks a function the connection type needs");
    return nm;
  }();
  return loaded;
}

}  // namespace vyr::gtk
