#pragma once
// The desktop's route to the network as reachability flags: NetworkManager's primary connection
// (through libnm) when the service is on the system bus, GIO's network monitor otherwise. A
// wireless or wired route reads as the phone's non-cellular route, a modem's as cellular.
#include <memory>

#include "platform/Reachability.h"

namespace vyr::gtk {

class GtkReachabilityServices : public platform::ReachabilityServices {
 public:
  std::shared_ptr<platform::ReachabilityWatcher> reachabilityForInternetConnection() override;
};

}  // namespace vyr::gtk
