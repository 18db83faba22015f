#pragma once
// The simulated accelerometer: a started manager samples the device's current acceleration
// once per update interval of the virtual clock, so a test sets the acceleration and advances
// the clock. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backends/sim/SimInstances.h"
#include "platform/Motion.h"

namespace vyr::sim {

class SimRunLoop;
class SimMotionServices;

class SimMotionManager : public platform::MotionManager, public std::enable_shared_from_this<SimMotionManager> {
 public:
  SimMotionManager(SimMotionServices& device, SimRunLoop& loop) : device_(device), loop_(loop) {}
  bool isAccelerometerAvailable() override;
  void setAccelerometerUpdateInterval(double seconds) override { updateInterval = seconds; }
  void startAccelerometerUpdates(AccelerometerHandler handler) override;
  void stopAccelerometerUpdates() override;

  std::optional<double> updateInterval;
  bool updating = false;
  int starts = 0;

 private:
  void scheduleSample(std::uint64_t run);
  SimMotionServices& device_;
  SimRunLoop& loop_;
  AccelerometerHandler handler_;
  std::uint64_t run_ = 0;  // a stop or a new start ends the samples of the earlier run
};

class SimMotionServices : public platform::MotionServices {
 public:
  explicit SimMotionServices(SimRunLoop& loop) : loop_(loop) {}
  std::shared_ptr<platform::MotionManager> createMotionManager() override;
  std::vector<std::shared_ptr<SimMotionManager>> managers() const { return managers_.alive(); }

  bool accelerometerAvailable = true;
  platform::Acceleration acceleration{0, 0, -1};  // face up on a table

 private:
  SimRunLoop& loop_;
  SimInstances<SimMotionManager> managers_;
};

}  // namespace vyr::sim
