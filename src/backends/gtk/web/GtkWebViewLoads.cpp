// The web view's load reports: WebKit's top-level load events and failures, and the end of
// its web process, as the delegate's start, finish, failure and process end.
#include "backends/gtk/web/GtkWebView.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/web/GtkWebEngine.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "platform/Log.h"

namespace vyr::gtk {

void GtkWebView::reportStart() {
  auto delegate = delegate_.lock();
  bool asked = std::exchange(pageNavigationAllowed_, false);
  auto question = std::exchange(undetermined_, std::nullopt);
  if (!asked && question) {
    // Only the page's own navigations start a page load: the one allowed last was the page's.
    if (delegate && !delegate->shouldStartLoad(question->request, question->type)) {
      logLine("Stopped a page load the host no longer allows: %@", {question->request->url.absoluteString()});
      webkit_web_view_stop_loading(webKitView());
      return;
    }
    allowed_ = question->request;
  }
  if (delegate) delegate->didStartLoad();
}

void GtkWebView::onLoadChanged(WebKitWebView*, int event, GtkWebView* self) {
  std::weak_ptr<GtkWebView> alive = self->weak_from_this();
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->loadFailed_ = false;
      self->startReported_ = true;
      self->loop_.enterHost([self, alive] {
        if (!alive.expired()) self->reportStart();
      });
      return;
    case WEBKIT_LOAD_COMMITTED: {
      std::string uri = webkit_web_view_get_uri(self->webKitView()) ? webkit_web_view_get_uri(self->webKitView()) : "";
      if (self->allowed_ && self->allowed_->url.absoluteString() == uri) {
        self->current_ = self->allowed_;
      } else if (auto url = Url::parse(uri)) {
        auto request = std::make_shared<platform::UrlRequest>();
        request->url = *url;
        request->mainDocumentUrl = *url;
        self->current_ = request;
      }
      self->allowed_.reset();
      return;
    }
    case WEBKIT_LOAD_FINISHED:
      self->startReported_ = false;
      if (self->loadFailed_) return;
      self->loop_.enterHost([self, alive] {
        if (alive.expired()) return;
        if (auto d = self->delegate_.lock()) d->didFinishLoad();
        if (!alive.expired()) self->engine_.pageFinished(self->webKitView());
      });
      return;
    default:
      return;
  }
}

int GtkWebView::onLoadFailed(WebKitWebView*, int, const char*, void* errorPointer, GtkWebView* self) {
  auto* error = static_cast<GError*>(errorPointer);
  self->loadFailed_ = true;
  self->pageNavigationAllowed_ = false;
  self->undetermined_.reset();
  // The host's own refusal of a navigation before any start is no failure of a page; once a
  // start was reported, an interruption (a file the engine does not show, a redirect the host
  // refused) ends that load and is reported, or the delegate would wait for its end for ever.
  if (!std::exchange(self->startReported_, false) && error->domain == WEBKIT_POLICY_ERROR &&
      error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
    return TRUE;
  platform::Error report;
  report.domain = g_quark_to_string(error->domain);
  report.code = error->code;
  report.localizedDescription = error->message ? error->message : "";
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED)
    report.code = platform::kUrlErrorCancelled;
  std::weak_ptr<GtkWebView> alive = self->weak_from_this();
  self->loop_.enterHost([self, alive, report] {
    if (alive.expired()) return;
    if (auto d = self->delegate_.lock()) d->didFailLoad(report);
  });
  // Handled: WebKit shows no page of its own.
  return TRUE;
}

void GtkWebView::onProcessTerminated(WebKitWebView*, int reason, GtkWebView* self) {
  self->processGone_ = true;
  self->current_.reset();  // no page is shown any more
  logLine("The web process ended (%@).", {reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated"});
  self->failBatchScripts(self->batch_);
  // Ended unasked (the host never ends it): the view is blank until something loads. The
  // engine takes no load while it reports the end: the host hears of it after this event.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::weak_ptr<GtkWebView> alive = self->weak_from_this();
  self->loop_.post([self, alive] {
    if (alive.expired()) return;
    if (auto d = self->delegate_.lock()) d->webContentProcessDidEnd();
  });
}

}  // namespace vyr::gtk
