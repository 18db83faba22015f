#pragma once
// WebDriver automation of the app (a run with --automation): the engine's automation is allowed
// on its context, and a session that asks for a browsing context is given the app's own web
// view, in its own window, with the app's name and version as the session's application.
#include <functional>
#include <string>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"

namespace vyr::gtk {

struct AutomatedApplication {
  std::string name;
  // "1.2.3"; the engine takes three numbers, missing ones are 0.
  std::string version;
};

class GtkAutomation {
 public:
  explicit GtkAutomation(AutomatedApplication application);
  ~GtkAutomation();
  GtkAutomation(const GtkAutomation&) = delete;
  GtkAutomation& operator=(const GtkAutomation&) = delete;

  // Allows automation on the engine's context and answers its sessions from then on.
  void attach(WebKitWebContext* context);
  // A web view of the app was made (with the automation construct property on): the first is
  // the app's own, the one a session drives.
  void viewMade(WebKitWebView* view);
  // The session closed the app's window (deleting it does) or ended (its driver went): an
  // automated run ends with it.
  std::function<void()> onSessionEnded;

 private:
  void sessionStarted(WebKitAutomationSession* session);

  AutomatedApplication application_;
  WebKitWebView* appView_ = nullptr;  // a weak pointer: cleared when the view goes
  SignalScope signals_;
};

}  // namespace vyr::gtk
