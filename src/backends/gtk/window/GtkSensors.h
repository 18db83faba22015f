#pragma once
// The desktop's compass and accelerometer.
#include <memory>

#include "platform/Heading.h"
#include "platform/Motion.h"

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

}  // namespace vyr::gtk
