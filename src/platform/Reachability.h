#pragma once
// Whether, and how, the default route reaches the network, as the platform's reachability flags.
// A watcher is created on the main thread and reports changes there.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vyr::platform {

namespace reachability {
inline constexpr std::uint32_t kReachable = 0x2;
inline constexpr std::uint32_t kConnectionRequired = 0x4;
inline constexpr std::uint32_t kConnectionOnTraffic = 0x8;
inline constexpr std::uint32_t kInterventionRequired = 0x10;
inline constexpr std::uint32_t kConnectionOnDemand = 0x20;
inline constexpr std::uint32_t kIsWWAN = 0x40000;  // through the cellular network
}  // namespace reachability

class ReachabilityWatcher {
 public:
  virtual ~ReachabilityWatcher() = default;
  // The current flags; none when they cannot be read.
  virtual std::optional<std::uint32_t> flags() = 0;
  // Calls `changed` on the main thread whenever the flags may have changed, until stopped;
  // false when the platform cannot watch.
  virtual bool startNotifier(std::function<void()> changed) = 0;
  virtual void stopNotifier() = 0;
};

class ReachabilityServices {
 public:
  virtual ~ReachabilityServices() = default;
  // A watcher of the default route (0.0.0.0); none when the platform refuses one.
  virtual std::shared_ptr<ReachabilityWatcher> reachabilityForInternetConnection() = 0;
};

}  // namespace vyr::platform
