#include "backends/sim/SimReachability.h"

namespace vyr::sim {

bool SimReachabilityWatcher::startNotifier(std::function<void()> changed) {
  changed_ = std::move(changed);
  return true;
}

std::shared_ptr<platform::ReachabilityWatcher> SimReachabilityServices::reachabilityForInternetConnection() {
  if (refuseWatchers) return nullptr;
  auto watcher = std::make_shared<SimReachabilityWatcher>(currentFlags);
  watchers_.push_back(watcher);
  return watcher;
}

std::vector<std::shared_ptr<SimReachabilityWatcher>> SimReachabilityServices::watchers() const {
  std::vector<std::shared_ptr<SimReachabilityWatcher>> alive;
  for (const auto& weak : watchers_)
    if (auto watcher = weak.lock()) alive.push_back(watcher);
  return alive;
}

void SimReachabilityServices::setFlags(std::optional<std::uint32_t> flags) {
  currentFlags = flags;
  for (const auto& watcher : watchers()) watcher->tell();
}

}  // namespace vyr::sim
