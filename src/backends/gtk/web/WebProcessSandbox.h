#pragma once
// The engine's sandbox for its web processes (bubblewrap): each runs in namespaces of its own
// and sees, of this machine's files, the engine's own needs plus the folders named here. Where
// the machine cannot make the namespaces (no user namespaces, or a container that forbids
// them), the web processes run as the host does, and the host's own checks of file URLs are
// the only confinement.
#include <sys/types.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "backends/gtk/GtkForward.h"
#include "base/Expected.h"

namespace vyr::gtk {

struct SandboxFolders {
  std::vector<std::filesystem::path> readOnly;
  std::vector<std::filesystem::path> readWrite;
};

class WebProcessSandbox {
 public:
  // Whether the sandbox can run here; when not, what failed.
  static Expected<void> canRun();
  // The same question, answered on a thread of its own: the trial spawns a process and waits
  // for it. The environment is read on the calling thread, which may change it afterwards.
  static std::future<Expected<void>> askInBackground();
  // The process's launch asks early, before the toolkit starts, so that the two overlap; the
  // next engine made takes that answer (or asks now, when no one asked before it).
  static void askEarly();
  static Expected<void> earlyAnswer();
  // Turns the sandbox on for the context with the folders, where it can run (canRun said so).
  // Call before the context starts its first web process.
  static void apply(WebKitWebContext* context, const SandboxFolders& folders);
  // Whether the running process `pid` is confined: in mount, pid and network namespaces other
  // than this process's. The engine may start its web processes directly, told to sandbox them
  // or not, where it judges the sandbox cannot work (it says nothing then).
  static Expected<void> confines(pid_t pid);
  // The one warning that the web processes run unconfined, and why.
  static void warnUnconfined(const std::string& why);
};

}  // namespace vyr::gtk
