/*
 * Puts a GIO monitor on the given folder and on each real subfolder, and turns their events into
 * one delayed call of `reload_`. The handlers report to `changed`, which remembers the path and
 * restarts a single timer; when it runs out, the last path is handed on. Folders that appear later
 * are watched too.
 */
#include "backends/gtk/web/DevelopmentReloader.h"

#include <gio/gio.h>

#include "backends/gtk/GLibKit.h"

namespace vyr::gtk {
namespace {

constexpr unsigned kQuietMs = 150;

}  // namespace

DevelopmentReloader::DevelopmentReloader(const std::filesystem::path& folder,
                                         std::function<void(const std::string& changed)> reload)
    : reload_(std::move(reload)) {
  watch(folder);
}

DevelopmentReloader::~DevelopmentReloader() {
  // The timer and the signal handlers hold a bare `this`, so both must go before the members they
  // use.
  if (timer_) g_source_remove(timer_);
  signals_.disconnectAll();
  for (const auto& monitor : monitors_) g_file_monitor_cancel(monitor.get());
}

// A monitor per folder: GIO's folder monitors do not reach into subfolders.
void DevelopmentReloader::watch(const std::filesystem::path& folder) {
  auto file = Ref<GFile>::adopt(g_file_new_for_path(folder.c_str()));
  auto monitor = Ref<GFileMonitor>::adopt(g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
  if (!monitor) return;
  signals_.connect<void(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent)>(
      monitor.get(), "changed", [this](GFileMonitor*, GFile* changedFile, GFile* otherFile, GFileMonitorEvent event) {
        if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) return;
        // A rename (an editor's save) is told by the name it ends under.
        bool renamed = event == G_FILE_MONITOR_EVENT_RENAMED && otherFile;
        char* path = g_file_get_path(renamed ? otherFile : changedFile);
        std::string text = path ? path : "";
        g_free(path);
        std::error_code ec;
        bool newFolder = (event == G_FILE_MONITOR_EVENT_CREATED || event == G_FILE_MONITOR_EVENT_MOVED_IN || renamed) &&
                         std::filesystem::is_directory(text, ec);
        changed(text, newFolder);
      });
  monitors_.push_back(std::move(monitor));
  std::error_code ec;
  // Symbolic links are not entered, so a link to a parent folder cannot make this recurse without
  // end.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) watch(entry.path());
}

void DevelopmentReloader::changed(const std::string& path, bool newFolder) {
  if (newFolder) watch(path);
  lastChange_ = path;
  // Restarting the wait joins a burst: events at 0, 100 and 200 ms give one reload, at about 350
  // ms.
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add(
      kQuietMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<DevelopmentReloader*>(data);
        // Cleared because returning G_SOURCE_REMOVE ends this source: a kept id would later be
        // passed to g_source_remove.
        self->timer_ = 0;
        self->reload_(self->lastChange_);
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace vyr::gtk
