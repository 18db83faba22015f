#pragma once
// Acceleration from the kernel's IIO accelerometer in sysfs: `in_accel_{x,y,z}_raw` times the
// scale, turned by the mount matrix into the device's frame, sampled on the main loop at the
// update interval. The sysfs root is a setting, so a test can give a tree of its own.
#include <filesystem>
#include <memory>

#include "platform/Motion.h"

namespace vyr::gtk {

class IioMotionServices : public platform::MotionServices {
 public:
  explicit IioMotionServices(std::filesystem::path sysfsRoot = "/sys") : root_(std::move(sysfsRoot)) {}
  std::shared_ptr<platform::MotionManager> createMotionManager() override;

 private:
  std::filesystem::path root_;
};

}  // namespace vyr::gtk
