#pragma once
// The simulated device's route to the network: a test sets the reachability flags (or makes
// them unreadable) and every watcher whose notifier runs hears of it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backends/sim/SimInstances.h"
#include "platform/Reachability.h"

namespace vyr::sim {

class SimReachabilityWatcher : public platform::ReachabilityWatcher {
 public:
  explicit SimReachabilityWatcher(const std::optional<std::uint32_t>& flags) : flags_(flags) {}
  std::optional<std::uint32_t> flags() override { return flags_; }
  bool startNotifier(std::function<void()> changed) override;
  void stopNotifier() override { changed_ = nullptr; }
  bool notifying() const { return static_cast<bool>(changed_); }
  void tell() const {
    if (auto changed = changed_) changed();
  }

 private:
  const std::optional<std::uint32_t>& flags_;
  std::function<void()> changed_;
};

class SimReachabilityServices : public platform::ReachabilityServices {
 public:
  std::shared_ptr<platform::ReachabilityWatcher> reachabilityForInternetConnection() override;
  std::vector<std::shared_ptr<SimReachabilityWatcher>> watchers() const { return watchers_.alive(); }
  // The route changes; watchers whose notifier runs are told (also when the flags stay the same,
  // as the platform may report).
  void setFlags(std::optional<std::uint32_t> flags);

  static constexpr std::uint32_t kWifi = platform::reachability::kReachable;
  static constexpr std::uint32_t kCellular = platform::reachability::kReachable | platform::reachability::kIsWWAN;
  std::optional<std::uint32_t> currentFlags = kWifi;
  bool refuseWatchers = false;

 private:
  SimInstances<SimReachabilityWatcher> watchers_;
};

}  // namespace vyr::sim
