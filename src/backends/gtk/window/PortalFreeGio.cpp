#include "backends/gtk/window/PortalFreeGio.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace vyr::gtk {
namespace {

// Inside a flatpak or a snap the portal is the way out, and it runs.
bool sandboxed() {
  std::error_code ec;
  return std::filesystem::exists("/.flatpak-info", ec) || std::getenv("SNAP");
}

}  // namespace

void useGioWithoutPortals() {
  if (sandboxed()) return;
  // GNOME's proxy settings are read by its own resolver only on a GNOME desktop, as GIO decides.
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  bool gnome = desktop && std::string_view(desktop).find("GNOME") != std::string_view::npos;
  // The network monitor keeps GIO's own choice: naming NetworkManager's falls back to the portal
  // where NetworkManager is missing, and the kernel's routes (netlink) held the engine's network
  // process for 6 s in a quarter of the launches.
  for (auto [name, implementation] : {std::pair{"GIO_USE_MEMORY_MONITOR", "dbus"},
                                      std::pair{"GIO_USE_POWER_PROFILE_MONITOR", "dbus"},
                                      std::pair{"GIO_USE_PROXY_RESOLVER", gnome ? "gnome" : "libproxy"}})
    ::setenv(name, implementation, 0);
}

}  // namespace vyr::gtk
