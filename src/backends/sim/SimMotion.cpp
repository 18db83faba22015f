/*
 * Samples the shared acceleration through a chain of delayed run loop tasks, each posting the
 * next. Only the chain whose number equals run_ goes on.
 */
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
    // The next sample is posted before the handler runs, so a stop made inside the handler
    // outdates that one too. The handler is a copy because a restart replaces handler_.
    me->scheduleSample(run);
    if (handler) handler(me->device_.acceleration);
  });
}

std::shared_ptr<platform::MotionManager> SimMotionServices::createMotionManager() {
  auto manager = std::make_shared<SimMotionManager>(*this, loop_);
  managers_.add(manager);
  return manager;
}

}  // namespace vyr::sim
