#pragma once
#include <functional>

namespace vyr::platform {

using Task = std::function<void()>;

// The main thread's event loop. `post` may be called from any thread; tasks run later, on the
// main thread, one at a time, in the order they were posted.
class RunLoop {
 public:
  virtual ~RunLoop() = default;
  virtual void post(Task task) = 0;
  // Runs the task on the main thread once `seconds` have passed on the platform clock.
  virtual void postAfter(double seconds, Task task) = 0;
  virtual bool isMainThread() const = 0;
};

// The shared background queue of default priority: a pool of real worker threads.
class BackgroundQueue {
 public:
  virtual ~BackgroundQueue() = default;
  virtual void submit(Task task) = 0;
};

// Seconds since the platform's reference date; the only source of time for the host, so
// that the simulated platform can make every time-dependent decision deterministic.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

// The reference date (2001-01-01 UTC) in seconds since 1970-01-01 UTC.
inline constexpr double kReferenceDateUnixSeconds = 978307200.0;
// A platform time as milliseconds since 1970, the page's measure of time.
inline double millisecondsSince1970(double secondsSinceReferenceDate) {
  return (secondsSinceReferenceDate + kReferenceDateUnixSeconds) * 1000.0;
}

}  // namespace vyr::platform
