#pragma once
// The main thread's run loop on the GLib main context, the platform clock and the shared
// background queue.
//
// Script evaluation in WebKit is asynchronous, so "evaluate and take the value now" iterates
// the main context until the answer comes. Everything on the context can fire during such a
// wait; host work must not run nested inside it, or a posted task would run inside the very
// call that posted it. So the loop keeps a nesting depth: posted tasks, and the web view's
// reports that enter the host (`enterHost`), wait while a wait is in progress and run, in
// order, after the outermost one.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/gtk/GtkForward.h"
#include "platform/RunLoop.h"
#include "platform/WorkerPool.h"

namespace vyr::gtk {

class GtkRunLoop : public platform::RunLoop {
 public:
  GtkRunLoop();  // on the main thread
  ~GtkRunLoop() override;
  void post(platform::Task task) override;
  void postAfter(double seconds, platform::Task task) override;
  bool isMainThread() const override;

  // Iterates the main context until `done` answers true or `timeoutSeconds` pass; true when
  // done. Main thread only.
  bool waitUntil(const std::function<bool()>& done, double timeoutSeconds);
  int depth() const { return depth_; }
  // When host work last ran (monotonic microseconds): how a quiet page is recognised.
  long long lastHostWork() const { return lastHostWork_; }
  // Runs the task now when no wait is in progress, otherwise after the outermost wait.
  void enterHost(platform::Task task);

  void run();
  void quit();
  // Runs the loop as `run` does, until `done` answers true or `timeoutSeconds` pass; true when
  // done. For programs that drive the app from outside (tests, benchmarks).
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

 private:
  static int dispatch(void* self);
  void wake();
  std::mutex mutex_;
  std::deque<platform::Task> tasks_;
  bool wakeScheduled_ = false;
  int depth_ = 0;
  long long lastHostWork_ = 0;
  GMainLoop* loop_ = nullptr;
};

// Seconds since the platform's reference date (2001-01-01 UTC), from the wall clock.
class GtkClock : public platform::Clock {
 public:
  double now() const override;
};


}  // namespace vyr::gtk
