#include "backends/gtk/window/MemoryWarnings.h"

#include <gio/gio.h>

#include <mutex>
#include <thread>

#include "backends/gtk/window/GtkMainLoop.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

constexpr double kMonitorWaitSeconds = 5;

}  // namespace

// Shared by the owner and the watching thread, which may outlive the owner while GIO makes the
// monitor.
struct MemoryWarnings::Watch {
  std::mutex mutex;
  GtkRunLoop* loop = nullptr;  // none once the owner went
  std::function<void()> onWarning;
  GMainContext* context = nullptr;
  GMainLoop* watching = nullptr;
  bool monitorMade = false;

  ~Watch() {
    g_main_loop_unref(watching);
    g_main_context_unref(context);
  }

  void warn() {
    std::lock_guard lock(mutex);
    if (!loop) return;
    loop->post([callback = onWarning] { callback(); });
  }
};

MemoryWarnings::MemoryWarnings(GtkRunLoop& loop, std::function<void()> onWarning) : watch_(std::make_shared<Watch>()) {
  watch_->loop = &loop;
  watch_->onWarning = std::move(onWarning);
  watch_->context = g_main_context_new();
  watch_->watching = g_main_loop_new(watch_->context, FALSE);
  std::thread([watch = watch_] {
    // The monitor's bus callbacks arrive on the context that was this thread's when it was made.
    g_main_context_push_thread_default(watch->context);
    GMemoryMonitor* monitor = g_memory_monitor_dup_default();
    {
      std::lock_guard lock(watch->mutex);
      watch->monitorMade = true;
    }
    if (monitor) {
      g_signal_connect(monitor, "low-memory-warning", G_CALLBACK(+[](GMemoryMonitor*, GMemoryMonitorWarningLevel, gpointer data) {
                         static_cast<Watch*>(data)->warn();
                       }),
                       watch.get());
      g_main_loop_run(watch->watching);
      g_signal_handlers_disconnect_by_data(monitor, watch.get());
      g_object_unref(monitor);
    }
    g_main_context_pop_thread_default(watch->context);
  }).detach();
  loop.postAfter(kMonitorWaitSeconds, [weak = std::weak_ptr<Watch>(watch_)] {
    auto watch = weak.lock();
    if (!watch) return;
    std::lock_guard lock(watch->mutex);
    if (!watch->monitorMade)
      logLine("The memory monitor is not there after %@ s (a desktop service does not answer): no low-memory warnings until it is.",
              {std::to_string(static_cast<int>(kMonitorWaitSeconds))});
  });
}

MemoryWarnings::~MemoryWarnings() {
  {
    std::lock_guard lock(watch_->mutex);
    watch_->loop = nullptr;
  }
  // Queued on the watching context, the quit also ends a loop that has not started yet.
  GSource* quit = g_idle_source_new();
  g_source_set_callback(
      quit,
      [](gpointer watching) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(watching));
        return G_SOURCE_REMOVE;
      },
      g_main_loop_ref(watch_->watching), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
  g_source_attach(quit, watch_->context);
  g_source_unref(quit);
}

}  // namespace vyr::gtk
