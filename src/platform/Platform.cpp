/*
 * Holds the installed backend, owned by gPlatform and read atomically through gCurrent, and sends
 * log lines to it.
 */
#include "platform/Platform.h"

#include <atomic>
#include <cassert>

namespace vyr::platform {
namespace {
std::shared_ptr<Platform> gPlatform;
std::atomic<Platform*> gCurrent{nullptr};
}  // namespace

void install(std::shared_ptr<Platform> platform) {
  // Stored before the assignment below can release the old backend, so gCurrent is not left
  // dangling.
  gCurrent.store(platform.get());
  gPlatform = std::move(platform);
}

Platform& current() {
  Platform* p = gCurrent.load();
  assert(p && "no platform installed");
  return *p;
}

bool isInstalled() { return gCurrent.load() != nullptr; }

}  // namespace vyr::platform

namespace vyr {
void logLine(std::string_view fmt, std::initializer_list<FormatArg> args) {
  if (!platform::isInstalled()) return;
  platform::current().log().write(format(fmt, args));
}
}  // namespace vyr
