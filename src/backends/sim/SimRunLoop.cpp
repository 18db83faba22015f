/*
 * Keeps two queues: posted tasks in arrival order and delayed tasks keyed by due time. Nothing
 * runs by itself; the thread that calls runPending, drain or advance executes the tasks. The mutex
 * guards both queues, because workers post too, and is released before a task runs so that the
 * task can post more.
 */
#include "backends/sim/SimRunLoop.h"

#include "platform/ThreadChecks.h"

namespace vyr::sim {

double SimClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void SimClock::advance(double seconds) {
  std::lock_guard lock(mutex_);
  now_ += seconds;
}

void SimClock::set(double seconds) {
  std::lock_guard lock(mutex_);
  now_ = seconds;
}

SimRunLoop::SimRunLoop(SimClock& clock, platform::WorkerPool& background)
    : clock_(clock), background_(background) {
  platform::markMainThread();
}

void SimRunLoop::post(platform::Task task) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(task));
}

void SimRunLoop::postAfter(double seconds, platform::Task task) {
  // A negative delay counts as zero. The sequence number breaks ties, so tasks due at the same
  // instant run in the order they were added.
  double due = clock_.now() + (seconds > 0 ? seconds : 0);
  std::lock_guard lock(mutex_);
  delayed_.emplace(std::make_pair(due, sequence_++), std::move(task));
}

bool SimRunLoop::isMainThread() const { return platform::onMainThread(); }

bool SimRunLoop::runOne() {
  platform::Task task;
  {
    std::lock_guard lock(mutex_);
    if (posted_.empty()) return false;
    task = std::move(posted_.front());
    posted_.pop_front();
  }
  task();
  return true;
}

int SimRunLoop::runPending() {
  int n = 0;
  while (runOne()) ++n;
  return n;
}

int SimRunLoop::drain() {
  int n = 0;
  for (;;) {
    n += runPending();
    // Idleness is checked before the queue: a worker may post just before it finishes, and the
    // reverse order could miss that task.
    if (background_.idle()) {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return n;
      continue;
    }
    background_.waitIdle();
  }
}

void SimRunLoop::advance(double seconds) {
  double end = clock_.now() + seconds;
  drain();
  for (;;) {
    platform::Task task;
    {
      std::lock_guard lock(mutex_);
      if (delayed_.empty() || delayed_.begin()->first.first > end) break;
      auto it = delayed_.begin();
      // The clock shows the task's own due time while it runs, so a delay it adds counts from
      // there.
      clock_.set(it->first.first);
      task = std::move(it->second);
      delayed_.erase(it);
    }
    task();
    drain();
  }
  clock_.set(end);
}

std::size_t SimRunLoop::delayedCount() const {
  std::lock_guard lock(mutex_);
  return delayed_.size();
}

}  // namespace vyr::sim
