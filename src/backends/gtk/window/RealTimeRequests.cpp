/*
 * Decides from environment variables and files alone, without connecting to a bus, whether the
 * engine may keep using the portal, and overwrites WEBKIT_USE_PORTAL with 0 when it may not.
 * Logging the returned text is left to the caller.
 */
#include "backends/gtk/window/RealTimeRequests.h"

#include <cstdlib>
#include <filesystem>

namespace vyr::gtk {
namespace {

// RealtimeKit starts on the system bus on demand: its activation file is where it can answer.
bool realtimeKitInstalled() {
  std::error_code ec;
  for (const char* folder : {"/usr/share/dbus-1/system-services", "/usr/local/share/dbus-1/system-services",
                             "/lib/dbus-1/system-services"})
    if (std::filesystem::exists(std::filesystem::path(folder) / "org.freedesktop.RealtimeKit1.service", ec)) return true;
  return false;
}

bool systemBusThere() {
  // A named address counts without a check that anything listens there; the default socket paths
  // matter only when it is unset or empty.
  if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address && *address) return true;
  std::error_code ec;
  return std::filesystem::is_socket("/run/dbus/system_bus_socket", ec) || std::filesystem::is_socket("/var/run/dbus/system_bus_socket", ec);
}

}  // namespace

std::optional<std::string> keepRealTimeRequestsFromTheUnansweringPortal() {
  const char* portal = std::getenv("WEBKIT_USE_PORTAL");
  // Unset, empty or starting with 0 already counts as off, so nothing is changed; "1" goes on to
  // the checks.
  if (!portal || !*portal || *portal == '0') return std::nullopt;
  if (systemBusThere() && realtimeKitInstalled()) return std::nullopt;
  ::setenv("WEBKIT_USE_PORTAL", "0", 1);
  return std::string(
      "No RealtimeKit on this system: the desktop portal would grant the engine's threads a real-time budget of 0, "
      "for which the kernel ends the program; WEBKIT_USE_PORTAL is off for this run and the engine's threads run at "
      "normal priority.");
}

}  // namespace vyr::gtk
