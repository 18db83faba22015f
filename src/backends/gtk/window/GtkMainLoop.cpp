/*
 * Runs the host's tasks on GLib's main context. post queues a task under the mutex and dispatch, a
 * GLib source, runs the queue in order. waitUntil turns the context while it waits, with depth_
 * raised so that neither dispatch nor enterHost starts host work in the middle of it; when the
 * outermost wait ends, wake schedules what has gathered.
 */
#include "backends/gtk/window/GtkMainLoop.h"

#include <glib.h>

#include <cmath>

#include "backends/gtk/GLibKit.h"
#include "platform/ThreadChecks.h"

namespace vyr::gtk {

// Marks the constructing thread as the main one, so the loop must be built there.
GtkRunLoop::GtkRunLoop() : loop_(g_main_loop_new(nullptr, FALSE)) { platform::markMainThread(); }

GtkRunLoop::~GtkRunLoop() { g_main_loop_unref(loop_); }

bool GtkRunLoop::isMainThread() const { return platform::onMainThread(); }

void GtkRunLoop::post(platform::Task task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  // At most one source is pending: three posts in a row add one, which runs all three.
  if (!wakeScheduled_) {
    wakeScheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, reinterpret_cast<GSourceFunc>(&GtkRunLoop::dispatch), this, nullptr);
  }
}

void GtkRunLoop::wake() {
  std::lock_guard lock(mutex_);
  if (wakeScheduled_ || tasks_.empty()) return;
  wakeScheduled_ = true;
  g_idle_add_full(G_PRIORITY_DEFAULT, reinterpret_cast<GSourceFunc>(&GtkRunLoop::dispatch), this, nullptr);
}

int GtkRunLoop::dispatch(void* data) {
  auto* self = static_cast<GtkRunLoop*>(data);
  if (self->depth_ > 0) {
    // Resumed by the outermost wait when it ends.
    std::lock_guard lock(self->mutex_);
    // The tasks stay queued; clearing the flag is what lets wake add a new source after the wait.
    self->wakeScheduled_ = false;
    return G_SOURCE_REMOVE;
  }
  // One turn runs what was queued when it began, then lets the context's other sources in.
  std::size_t count;
  {
    std::lock_guard lock(self->mutex_);
    count = self->tasks_.size();
  }
  // With three tasks queued, a fourth posted by one of them waits for the next turn.
  for (std::size_t i = 0; i < count && self->depth_ == 0; ++i) {
    platform::Task task;
    {
      std::lock_guard lock(self->mutex_);
      if (self->tasks_.empty()) break;
      task = std::move(self->tasks_.front());
      self->tasks_.pop_front();
    }
    self->lastHostWork_ = g_get_monotonic_time();
    // Runs without the lock, because the task may call post, which takes the same mutex.
    task();
  }
  std::lock_guard lock(self->mutex_);
  if (!self->tasks_.empty() && self->depth_ == 0) return G_SOURCE_CONTINUE;
  // Cleared under the lock that saw the queue empty, so a post from another thread either is seen
  // here or adds a source of its own.
  self->wakeScheduled_ = false;
  return G_SOURCE_REMOVE;
}

void GtkRunLoop::postAfter(double seconds, platform::Task task) {
  using Held = Boxed<std::pair<GtkRunLoop*, platform::Task>>;
  // Rounded up so that the task is not early: 0.0004 s becomes 1 ms.
  guint ms = seconds <= 0 ? 0 : static_cast<guint>(std::ceil(seconds * 1000));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer data) -> gboolean {
        auto& [loop, later] = Held::of(data);
        // Queued rather than run here, so a timer that fires during a wait does not start host
        // work inside it.
        loop->post(std::move(later));
        return G_SOURCE_REMOVE;
      },
      Held::make({this, std::move(task)}), &Held::free);
}

bool GtkRunLoop::waitUntil(const std::function<bool()>& done, double timeoutSeconds) {
  if (done()) return true;
  gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeoutSeconds * 1e6);
  bool timedOut = false;
  // The blocking iteration below returns only when some source is ready, so without this timer a
  // quiet context would sleep past the deadline. The extra millisecond makes up for the
  // truncation.
  guint timer = g_timeout_add_full(
      G_PRIORITY_HIGH, static_cast<guint>(timeoutSeconds * 1000) + 1,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  ++depth_;
  while (!done() && !timedOut && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  --depth_;
  // The timer points at a local variable and must not outlive this call; once fired, it has
  // removed itself.
  if (!timedOut) g_source_remove(timer);
  if (depth_ == 0) wake();
  // Asked again, so a condition met just as the time ran out still counts.
  return done();
}

void GtkRunLoop::enterHost(platform::Task task) {
  if (depth_ > 0) {
    // Goes behind the tasks already queued, which keeps the order of arrival.
    post(std::move(task));
    return;
  }
  lastHostWork_ = g_get_monotonic_time();
  task();
}

void GtkRunLoop::run() { g_main_loop_run(loop_); }

bool GtkRunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeoutSeconds * 1e6);
  bool timedOut = false;
  guint timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(timeoutSeconds * 1000) + 1,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  while (!done() && !timedOut && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(timer);
  return done();
}

void GtkRunLoop::quit() { g_main_loop_quit(loop_); }

double GtkClock::now() const {
  // Microseconds since the Unix epoch become seconds since the platform's reference date.
  return static_cast<double>(g_get_real_time()) / 1e6 - platform::kReferenceDateUnixSeconds;
}

}  // namespace vyr::gtk
