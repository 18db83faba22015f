#pragma once
// Watches the default route and posts "kNetworkReachabilityChangedNotification", with itself as
// the object, whenever the platform reports that the route may have changed.
#include <cstdint>
#include <memory>

#include "platform/Reachability.h"

namespace vyr {

enum class NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

inline constexpr const char* kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

class VYRReachability : public std::enable_shared_from_this<VYRReachability> {
 public:
  // None when the platform refuses a watcher.
  static std::shared_ptr<VYRReachability> reachabilityForInternetConnection();
  explicit VYRReachability(std::shared_ptr<platform::ReachabilityWatcher> watcher) : watcher_(std::move(watcher)) {}
  ~VYRReachability();

  bool startNotifier();
  void stopNotifier();
  // Not reachable when the flags cannot be read.
  NetworkStatus currentReachabilityStatus() const;
  bool connectionRequired() const;
  static NetworkStatus statusForFlags(std::uint32_t flags);

 private:
  std::shared_ptr<platform::ReachabilityWatcher> watcher_;
};

}  // namespace vyr
