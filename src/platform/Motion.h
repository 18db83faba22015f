#pragma once
// Acceleration samples from the platform's motion manager. A manager is created on the main
// thread and hands its samples to the main thread.
#include <functional>
#include <memory>

namespace vyr::platform {

// Acceleration along the device's axes, in units of gravity; a device lying face up reads
// about -1 on z.
struct Acceleration {
  double x = 0;
  double y = 0;
  double z = 0;
};

class MotionManager {
 public:
  using AccelerometerHandler = std::function<void(const Acceleration&)>;
  virtual ~MotionManager() = default;
  virtual bool isAccelerometerAvailable() = 0;
  virtual void setAccelerometerUpdateInterval(double seconds) = 0;
  // Replaces any earlier handler; samples arrive on the main thread until stopped.
  virtual void startAccelerometerUpdates(AccelerometerHandler handler) = 0;
  virtual void stopAccelerometerUpdates() = 0;
};

class MotionServices {
 public:
  virtual ~MotionServices() = default;
  virtual std::shared_ptr<MotionManager> createMotionManager() = 0;
};

}  // namespace vyr::platform
