// The application's events as the view controller meets them: the page hears of resigning,
// pausing, resuming and becoming active; termination empties the temporary folder; a memory
// warning releases a view not shown.
#include "host/VYRViewController.h"

#include <filesystem>

#include "host/VYRCommandDelegateImpl.h"
#include "host/VYRPlugin.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

platform::Platform& os() { return platform::current(); }

}  // namespace

void VYRViewController::onAppWillResignActive() { _commandDelegate->evalJs("veyra.fireDocumentEvent('resign');", false); }

void VYRViewController::onAppDidEnterBackground() {
  _commandDelegate->evalJs("veyra.fireDocumentEvent('pause', null, true);", false);
}

void VYRViewController::onAppWillEnterForeground() {
  _commandDelegate->evalJs("veyra.fireDocumentEvent('resume');");
  auto& app = os().application();
  if (auto text = app.pasteboardString()) app.setPasteboardValue(*text, "public.text");
}

void VYRViewController::onAppDidBecomeActive() { _commandDelegate->evalJs("veyra.fireDocumentEvent('active');"); }

void VYRViewController::onAppWillTerminate() {
  namespace fs = std::filesystem;
  fs::path tmp = os().homeFolders().tmp();
  // Remove the folder's own entries only: a symbolic link is removed, never followed, and a
  // failure costs that entry one log line while the others are still removed.
  std::error_code ec;
  fs::directory_iterator it(tmp, ec), end;
  if (ec) return;
  std::vector<fs::path> entries;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  for (const auto& path : entries) {
    std::error_code removeError;
    fs::remove_all(path, removeError);
    if (removeError) logLine("Failed to delete: %@ (error: %@)", {path.string(), removeError.message()});
  }
}

void VYRViewController::didReceiveMemoryWarning() {
  bool pending = false;
  for (const auto& [className, plugin] : pluginObjects) {
    if (plugin->hasPendingOperation) {
      logLine("Plugin '%@' has a pending operation, memory purge is delayed for didReceiveMemoryWarning.", {className});
      pending = true;
    }
  }
  if (!pending) purgeViewOnMemoryWarning();
}

void VYRViewController::purgeViewOnMemoryWarning() {
  // As the platform's own handling: a view that is not shown is released, to be made anew
  // (with a new web view) when it is needed again.
  if (viewShown_ || !view_) return;
  view_.reset();
  viewDidUnload();
}

void VYRViewController::viewDidUnload() {
  platform::assertMainThread();
  viewShown_ = false;
  detachWebView();
}

}  // namespace vyr
