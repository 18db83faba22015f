#pragma once
// libnm's functions that the network route calls, from the library opened when NetworkManager
// first answers on the system bus (platform/SharedLibrary.h): linking it costs every start-up
// some milliseconds, and most runs never ask for the connection type.
#include <NetworkManager.h>

#include "base/Expected.h"

namespace vyr::gtk {

struct NetworkManagerLibrary {
  decltype(&nm_client_new) clientNew;
  decltype(&nm_client_get_nm_running) clientGetNmRunning;
  decltype(&nm_client_get_state) clientGetState;
  decltype(&nm_client_get_primary_connection) clientGetPrimaryConnection;
  decltype(&nm_active_connection_get_connection_type) activeConnectionGetConnectionType;
  decltype(&nm_active_connection_get_connection) activeConnectionGetConnection;
  decltype(&nm_connection_get_setting_bluetooth) connectionGetSettingBluetooth;
  decltype(&nm_setting_bluetooth_get_connection_type) settingBluetoothGetConnectionType;
};

// The library's functions, or why there are none (not installed, or lacking one of them).
const Expected<NetworkManagerLibrary>& networkManagerLibrary();

}  // namespace vyr::gtk
