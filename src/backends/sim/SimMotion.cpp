#include "backends/sim/SimMotion.h"

#include "backends/sim/SimRunLoop.h"

namespace vyr::sim {

bool SimMotionManager::isAccelerometerAvailable() { return device_.accelerometerAvailable; }

void SimMotionManager::startAccelerometerUpdates(AccelerometerHandler handler) {
  handler_ = std::move(handler);
  updating = true;
  ++starts;
  scheduleSample(++run_);
}

void SimMotionManager::stopAccelerometerUpdates() {
  updating = false;
  ++run_;
}

void SimMotionManager::scheduleSample(std::uint64_t run) {
  std::weak_ptr<SimMotionManager> self = weak_from_this();
  loop_.postAfter(updateInterval.value_or(0.01), [self, run] {
    auto me = self.lock();
    if (!me || me->run_ != run) return;
    auto handler = me->handler_;
    me->scheduleSample(run);
    if (handler) handler(me->device_.acceleration);
  });
}

std::shared_ptr<platform::MotionManager> SimMotionServices::createMotionManager() {
  auto manager = std::make_shared<SimMotionManager>(*this, loop_);
  managers_.push_back(manager);
  return manager;
}

std::vector<std::shared_ptr<SimMotionManager>> SimMotionServices::managers() const {
  std::vector<std::shared_ptr<SimMotionManager>> alive;
  for (const auto& weak : managers_)
    if (auto manager = weak.lock()) alive.push_back(manager);
  return alive;
}

}  // namespace vyr::sim
