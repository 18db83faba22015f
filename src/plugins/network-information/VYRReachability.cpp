/*
 * Wraps a platform watcher of the internet route, turns its raw flags into a network status and
 * posts a notification when the watcher reports a change. The notification carries the object
 * itself, so an observer can ask it for the status at that moment.
 */
#include "plugins/network-information/VYRReachability.h"

#include "host/NotificationCenter.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace vyr {

std::shared_ptr<VYRReachability> VYRReachability::reachabilityForInternetConnection() {
  auto watcher = platform::current().reachabilityServices().reachabilityForInternetConnection();
  // A refused watcher gives null here, so the other methods can use watcher_ without checking it.
  return watcher ? std::make_shared<VYRReachability>(std::move(watcher)) : nullptr;
}

VYRReachability::~VYRReachability() { stopNotifier(); }

bool VYRReachability::startNotifier() {
  // The watcher stores this callback, and a strong pointer in it would keep the object alive
  // through its own member. weak_from_this needs a shared owner, which make_shared above provides.
  std::weak_ptr<VYRReachability> context = weak_from_this();
  return watcher_->startNotifier([context] {
    auto self = context.lock();
    if (!self) {
      logLine("info was NULL in ReachabilityCallback");
      return;
    }
    NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification, self, self.get());
  });
}

void VYRReachability::stopNotifier() { watcher_->stopNotifier(); }

NetworkStatus VYRReachability::statusForFlags(std::uint32_t flags) {
  using namespace platform::reachability;
  if (!(flags & kReachable)) return NetworkStatus::NotReachable;
  if (flags & kIsWWAN) return NetworkStatus::ReachableViaWWAN;
  // A connection that comes up by itself counts as WiFi even when still required, unless the user
  // must step in.
  if ((flags & (kConnectionOnTraffic | kConnectionOnDemand)) && !(flags & kInterventionRequired))
    return NetworkStatus::ReachableViaWiFi;
  return (flags & kConnectionRequired) ? NetworkStatus::NotReachable : NetworkStatus::ReachableViaWiFi;
}

NetworkStatus VYRReachability::currentReachabilityStatus() const {
  auto flags = watcher_->flags();
  // Flags that cannot be read count as no route.
  return flags ? statusForFlags(*flags) : NetworkStatus::NotReachable;
}

bool VYRReachability::connectionRequired() const {
  auto flags = watcher_->flags();
  return flags && (*flags & platform::reachability::kConnectionRequired);
}

}  // namespace vyr
