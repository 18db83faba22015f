#pragma once
// The shared background queue as a pool of real worker threads; every backend uses it.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/RunLoop.h"

namespace vyr::platform {

class WorkerPool : public BackgroundQueue {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool() override;  // runs what is queued, then joins the workers
  void submit(Task task) override;
  // Blocks until every submitted task has finished.
  void waitIdle();
  bool idle() const;

 private:
  void work();
  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Task> tasks_;
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vyr::platform
