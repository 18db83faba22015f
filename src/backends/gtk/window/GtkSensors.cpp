/*
 * Hands out heading sources and motion managers that report nothing available and ignore every
 * other call. Each factory call makes a new object, so callers get a usable pointer and can ask it
 * whether the sensor is there.
 */
#include "backends/gtk/window/GtkSensors.h"

namespace vyr::gtk {
namespace {

class NoHeadingSource : public platform::HeadingSource {
 public:
  bool headingAvailable() override { return false; }
  void setDelegate(std::weak_ptr<platform::HeadingSourceDelegate>) override {}
  void setHeadingOrientation(long) override {}
  void setHeadingFilter(double) override {}
  void startUpdatingHeading() override {}
  void stopUpdatingHeading() override {}
};

class NoMotionManager : public platform::MotionManager {
 public:
  bool isAccelerometerAvailable() override { return false; }
  void setAccelerometerUpdateInterval(double) override {}
  // The handler is dropped, so no update ever reaches it.
  void startAccelerometerUpdates(AccelerometerHandler) override {}
  void stopAccelerometerUpdates() override {}
};

}  // namespace

std::shared_ptr<platform::HeadingSource> GtkHeadingServices::createHeadingSource() { return std::make_shared<NoHeadingSource>(); }

std::shared_ptr<platform::MotionManager> GtkMotionServices::createMotionManager() { return std::make_shared<NoMotionManager>(); }

}  // namespace vyr::gtk
