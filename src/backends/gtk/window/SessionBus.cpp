#include "backends/gtk/window/SessionBus.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace vyr::gtk {
namespace {

// An address whose transport no D-Bus library offers: every connection to it fails at once,
// where no address at all would make GIO and libdbus autolaunch a bus through X11.
constexpr const char* kNoBus = "disabled:";

}  // namespace

bool sessionBusConfigured() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return std::string_view(address) != kNoBus;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec);
}

std::optional<std::string> runWithoutUnconfiguredSessionBus() {
  if (sessionBusConfigured()) return std::nullopt;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
  return std::string(
      "No session bus is configured (DBUS_SESSION_BUS_ADDRESS is unset): the app runs without one and starts none.");
}

}  // namespace vyr::gtk
