#pragma once
// The simulated main run loop, clock and background queue. Time is virtual: it moves only when
// a test advances it, so delayed work and time slices are deterministic. Background tasks run
// on real worker threads; what they post to the main thread runs when the test drains the loop.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/WorkerPool.h"

namespace vyr::sim {

class SimClock : public platform::Clock {
 public:
  double now() const override;
  void advance(double seconds);
  void set(double seconds);

 private:
  mutable std::mutex mutex_;
  double now_ = 800000000.0;  // an arbitrary, fixed start, in seconds since the reference date
};


class SimRunLoop : public platform::RunLoop {
 public:
  SimRunLoop(SimClock& clock, platform::WorkerPool& background);
  void post(platform::Task task) override;
  void postAfter(double seconds, platform::Task task) override;
  bool isMainThread() const override;

  // Runs posted tasks (and those they post) until none is left; time does not move.
  // Returns the number of tasks run.
  int runPending();
  // Like runPending, but also waits for background work and runs what it posts, until the
  // main queue and the background queue are both idle.
  int drain();
  // Moves the clock forward, running delayed tasks as their time comes, in time order, each
  // followed by the work it posted; ends at now + seconds with everything due run.
  void advance(double seconds);
  std::size_t delayedCount() const;

 private:
  bool runOne();
  SimClock& clock_;
  platform::WorkerPool& background_;
  mutable std::mutex mutex_;
  std::deque<platform::Task> posted_;
  std::multimap<std::pair<double, std::uint64_t>, platform::Task> delayed_;
  std::uint64_t sequence_ = 0;
};

}  // namespace vyr::sim
