#pragma once
// The desktop's compass, accelerometer and network route.
#include <memory>

#include "platform/Heading.h"
#include "platform/Motion.h"
#include "platform/Reachability.h"

namespace vyr::gtk {

// No compass is read yet: sources say there is no heading.
class GtkHeadingServices : public platform::HeadingServices {
 public:
  std::shared_ptr<platform::HeadingSource> createHeadingSource() override;
};

// No accelerometer is read yet: managers say there is none.
class GtkMotionServices : public platform::MotionServices {
 public:
  std::shared_ptr<platform::MotionManager> createMotionManager() override;
};

// The route as GIO's network monitor sees it.
class GtkReachabilityServices : public platform::ReachabilityServices {
 public:
  std::shared_ptr<platform::ReachabilityWatcher> reachabilityForInternetConnection() override;
};

}  // namespace vyr::gtk
