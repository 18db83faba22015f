#include "backends/gtk/web/GtkAutomation.h"

#include <webkit2/webkit2.h>

#include "backends/gtk/GLibKit.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

// The engine takes a version as three numbers: "2.10" is 2, 10, 0; what is no number is 0.
void setVersion(WebKitApplicationInfo* info, const std::string& version) {
  guint64 numbers[3] = {0, 0, 0};
  const char* at = version.c_str();
  for (guint64& number : numbers) {
    char* end = nullptr;
    number = g_ascii_strtoull(at, &end, 10);
    if (end == at || *end != '.') break;
    at = end + 1;
  }
  webkit_application_info_set_version(info, numbers[0], numbers[1], numbers[2]);
}

}  // namespace

GtkAutomation::GtkAutomation(AutomatedApplication application) : application_(std::move(application)) {}

GtkAutomation::~GtkAutomation() {
  signals_.disconnectAll();
  if (appView_) g_object_remove_weak_pointer(G_OBJECT(appView_), reinterpret_cast<gpointer*>(&appView_));
}

void GtkAutomation::attach(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  signals_.connect<void(WebKitWebContext*, WebKitAutomationSession*)>(
      context, "automation-started", [this](WebKitWebContext*, WebKitAutomationSession* session) { sessionStarted(session); });
  logLine("Automation is on: a WebDriver session may drive the app's web view and window.");
}

void GtkAutomation::viewMade(WebKitWebView* view) {
  if (appView_) return;
  appView_ = view;
  g_object_add_weak_pointer(G_OBJECT(appView_), reinterpret_cast<gpointer*>(&appView_));
}

void GtkAutomation::sessionStarted(WebKitAutomationSession* session) {
  // The session is only complete with its application's name and version, set right here.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, application_.name.c_str());
  setVersion(info, application_.version);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  logLine("Automation: session %@ started.", {webkit_automation_session_get_id(session)});
  // The app has one web view, in its window: the session's first browsing context is that one.
  // A second cannot be made, and the engine fails the client's command for none given.
  using CreateWebView = WebKitWebView*(WebKitAutomationSession*);
  signals_.connect<CreateWebView>(session, "create-web-view", [this, given = false](WebKitAutomationSession*) mutable {
    if (given) return static_cast<WebKitWebView*>(nullptr);
    given = true;
    // The client closing the window (as deleting the session does) ends the app, from its
    // first page on: else the driver finds the window still there and kills the app.
    if (appView_)
      signals_.connect<void(WebKitWebView*)>(appView_, "close", [this](WebKitWebView*) {
        logLine("Automation: the session closed the app's window.");
        if (onSessionEnded) onSessionEnded();
      });
    return appView_;
  });
  signals_.connect<void(WebKitAutomationSession*)>(session, "will-close", [this](WebKitAutomationSession* ending) {
    logLine("Automation: session %@ ended.", {webkit_automation_session_get_id(ending)});
    if (onSessionEnded) onSessionEnded();
  });
}

}  // namespace vyr::gtk
