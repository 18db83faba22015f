/*
 * Sends one time-limited GetAll to a service and sorts the outcome by its error alone; the
 * returned properties are not looked at.
 */
#include "backends/gtk/sensors/SystemBusProbe.h"

#include <gio/gio.h>

#include "backends/gtk/GLibKit.h"

namespace vyr::gtk {

ServiceAnswer probeSystemService(const std::string& name, const std::string& path, const std::string& interface, int milliseconds) {
  auto bus = Ref<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
  // Without a system bus there is nobody to ask, so this counts as an absent service.
  if (!bus) return ServiceAnswer::Absent;
  GError* error = nullptr;
  auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_sync(bus.get(), name.c_str(), path.c_str(), "org.freedesktop.DBus.Properties",
                                                                "GetAll", g_variant_new("(s)", interface.c_str()), nullptr,
                                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, milliseconds, nullptr, &error));
  ServiceAnswer answer = ServiceAnswer::Answered;  // an error from the service is an answer too
  // g_error_matches is false for a null error, so a successful call falls through both tests and
  // stays Answered, as does an error such as access denied.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) answer = ServiceAnswer::Silent;
  else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
    answer = ServiceAnswer::Absent;
  g_clear_error(&error);
  return answer;
}

}  // namespace vyr::gtk
