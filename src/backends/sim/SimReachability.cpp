/*
 * Watchers read the service's current flags by reference, so a change is stored before they are
 * told and their callbacks see the new value; the service must outlive them.
 */
#include "backends/sim/SimReachability.h"

namespace vyr::sim {

bool SimReachabilityWatcher::startNotifier(std::function<void()> changed) {
  changed_ = std::move(changed);
  return true;
}

std::shared_ptr<platform::ReachabilityWatcher> SimReachabilityServices::reachabilityForInternetConnection() {
  if (refuseWatchers) return nullptr;
  auto watcher = std::make_shared<SimReachabilityWatcher>(currentFlags);
  watchers_.add(watcher);
  return watcher;
}

void SimReachabilityServices::setFlags(std::optional<std::uint32_t> flags) {
  currentFlags = flags;
  for (const auto& watcher : watchers()) watcher->tell();
}

}  // namespace vyr::sim
