#pragma once
// Development runs: watches a folder and everything below it through GIO (inotify), and asks
// for a reload once the changes have been quiet for a moment (one save in an editor is several
// events: a temporary file written, renamed, its attributes set).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"

typedef struct _GFileMonitor GFileMonitor;

namespace vyr::gtk {

class DevelopmentReloader {
 public:
  // `reload` hears the path that changed (the last of a burst). Main thread.
  DevelopmentReloader(const std::filesystem::path& folder, std::function<void(const std::string& changed)> reload);
  ~DevelopmentReloader();
  DevelopmentReloader(const DevelopmentReloader&) = delete;
  DevelopmentReloader& operator=(const DevelopmentReloader&) = delete;

 private:
  void watch(const std::filesystem::path& folder);
  void changed(const std::string& path, bool newFolder);

  std::function<void(const std::string&)> reload_;
  std::vector<Ref<GFileMonitor>> monitors_;
  SignalScope signals_;
  unsigned timer_ = 0;
  std::string lastChange_;
};

}  // namespace vyr::gtk
