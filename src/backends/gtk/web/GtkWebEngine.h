#pragma once
// The process's web engine: one WebKit context whose website data lives in the app's Library,
// with the web-process extension, the request broker it talks to, the host's scheme that
// answers the requests the host claimed, and the web processes' sandbox where it can run.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "backends/gtk/web/GtkAutomation.h"
#include "backends/gtk/web/GtkSocketRules.h"
#include "backends/gtk/web/RequestBroker.h"
#include "backends/gtk/web/WebProcessSandbox.h"
#include "platform/Bundle.h"

namespace vyr::gtk {

class GtkUrlLoading;

class GtkWebEngine {
 public:
  // `sandbox`: the app's folders that its web processes may reach.
  GtkWebEngine(const platform::HomeFolders& home, const SandboxFolders& sandbox, const GtkUrlLoading& loading,
               bool inspector);
  ~GtkWebEngine();
  GtkWebEngine(const GtkWebEngine&) = delete;
  GtkWebEngine& operator=(const GtkWebEngine&) = delete;

  // The engine's context, made on first use: its website data manager opens the pages'
  // stored data, which the host restores at launch before any web view (and so this) exists.
  WebKitWebContext* context();
  RequestBroker& broker() { return broker_; }
  GtkSocketRules& socketRules() { return socketRules_; }
  const GtkUrlLoading& loading() const { return loading_; }
  bool inspector() const { return inspector_; }
  const std::string& extensionDirectory() const { return extensionDirectory_; }
  // Whether the web processes run in the sandbox; when not, why.
  bool sandboxed() const { return static_cast<bool>(sandboxRuns_); }
  const std::string& whyNotSandboxed() const { return sandboxRuns_.error(); }

  // WebDriver automation, allowed only when asked for before the context is made: the web
  // views are then made under automation, and the automation's owner hears of sessions.
  void allowAutomation(AutomatedApplication application);
  GtkAutomation* automation() { return automation_.get(); }

  // Whether the engine loads URLs of the scheme itself (compared without regard to case).
  static bool loadsScheme(const std::string& scheme);

  void setCookieAcceptPolicyAlways();
  void removeCachedResponses();
  // The engine knows no sizes, only whether it caches: off when both capacities are 0.
  void setCachesResponses(bool on);

  // Web views report each finished top-level load; the first one is the app's first page.
  void pageFinished(WebKitWebView* view);
  std::function<void(WebKitWebView*)> onFirstPageLoaded;

 private:
  void makeContext();
  // On the broker's thread.
  void webProcessStarted(pid_t pid);
  void applySettings();
  const platform::HomeFolders& home_;
  SandboxFolders sandbox_;
  const GtkUrlLoading& loading_;
  const Expected<void> sandboxRuns_;  // before the broker, whose threads read it
  RequestBroker broker_;
  GtkSocketRules socketRules_;
  Ref<WebKitWebContext> context_;
  SignalScope signals_;  // the context may outlive the engine: web views hold it too
  bool cookiesAlwaysAccepted_ = false;
  bool cachesResponses_ = true;
  std::string extensionDirectory_;
  bool inspector_;
  std::atomic<bool> unconfinedReported_{false};
  bool firstPageSeen_ = false;
  std::uint32_t webProcesses_ = 0;
  std::unique_ptr<GtkAutomation> automation_;
};

}  // namespace vyr::gtk
