/*
 * Runs queued tasks on a fixed set of threads that share one deque, one running count and one stop
 * flag, all guarded by the same mutex. Submitting wakes a worker, and each finished task wakes the
 * idle waiters.
 */
#include "platform/WorkerPool.h"

namespace vyr::platform {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::submit(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // Counted under the same lock as the pop, so waitIdle cannot see an empty queue and a zero
      // count while this task is still to run.
      ++running_;
    }
    task();
    {
      std::lock_guard lock(mutex_);
      --running_;
    }
    done_.notify_all();
  }
}

void WorkerPool::waitIdle() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

bool WorkerPool::idle() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty() && running_ == 0;
}

}  // namespace vyr::platform
