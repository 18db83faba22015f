// The web view's navigation decisions: WebKit's policy questions put to the delegate, with what
// the backend knows of whose navigation each is; links to new windows and moves within the
// page shown take their own ways.
#include "backends/gtk/web/GtkWebView.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/web/GtkWebEngine.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "base/Text.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

std::string withoutFragment(const std::string& uri) { return uri.substr(0, uri.find('#')); }

platform::NavigationType navigationTypeOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return platform::NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return platform::NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return platform::NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return platform::NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return platform::NavigationType::FormResubmitted;
    default: return platform::NavigationType::Other;
  }
}

}  // namespace

int GtkWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type, GtkWebView* self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return self->decideNavigation(decision, action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) ? TRUE : FALSE;
}

bool GtkWebView::decideNavigation(WebKitPolicyDecision* decision, WebKitNavigationAction* action, bool newWindow) {
  WebKitURIRequest* wk = webkit_navigation_action_get_request(action);
  std::string uri = webkit_uri_request_get_uri(wk);
  if (newWindow) {
    // A phone's web view has one page: a link to a new window opens in this one, as the page's
    // own navigation. The engine connects to a URL it is told to load before it asks about it,
    // so the delegate is asked first, and the load it allows is not asked about again.
    webkit_policy_decision_ignore(decision);
    auto url = Url::parse(uri);
    if (!url) return true;
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = *url;
    request->mainDocumentUrl = *url;
    auto type = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
    auto load = [this, request, type, uri, held = Ref<WebKitURIRequest>::share(wk)] {
      if (!askDelegate(request, type, Navigation::Page)) return;
      approvedNewWindowLoad_ = uri;
      webkit_web_view_load_request(webKitView(), held.get());
    };
    // Inside a wait for a script's value the question waits too, as any navigation's does.
    if (loop_.depth() == 0) {
      load();
    } else {
      std::weak_ptr<GtkWebView> alive = weak_from_this();
      loop_.post([alive, load] {
        if (!alive.expired()) load();
      });
    }
    return true;
  }
  if (!approvedNewWindowLoad_.empty() && std::exchange(approvedNewWindowLoad_, std::string()) == uri) {
    webkit_policy_decision_use(decision);
    return true;
  }
  if (approvedFragmentNavigations_.erase(uri)) {
    webkit_policy_decision_use(decision);
    return true;
  }
  auto url = Url::parse(uri);
  if (!url) {
    logLine("Refused a navigation to a URL the host cannot read: %@", {uri});
    webkit_policy_decision_ignore(decision);
    return true;
  }
  // Within the document shown: one must have been committed. Before that the view's URI is the
  // one asked for, and a start page with a fragment would look like a move within itself.
  const char* shown = current_ ? webkit_web_view_get_uri(webKitView()) : nullptr;
  bool fragmentOnly = url->fragment() && shown && withoutFragment(shown) == withoutFragment(uri);
  // WebKit's questions do not say which frame navigates. What the backend loads itself is the
  // page's, and so is the first page and a link handed to another app (no frame loads those);
  // anything else is the page's only if a page load starts after it.
  Navigation kind = Navigation::Undetermined;
  if (fragmentOnly) kind = Navigation::SameDocument;
  else if (!hostNavigation_.empty() && hostNavigation_ == url->absoluteString()) {
    kind = Navigation::Page;
    hostNavigation_.clear();
  } else if (!current_ || !GtkWebEngine::loadsScheme(url->scheme())) {
    kind = Navigation::Page;
  }
  auto request = std::make_shared<platform::UrlRequest>();
  request->url = *url;
  // The engine knows whether a gesture started it; which one is the latest input the view saw.
  // The engine counts the scripts the host evaluates (the services' answers) as gestures too:
  // without an input of the user's there is none.
  if (webkit_navigation_action_is_user_gesture(action) && gestures_) request->userGesture = gestures_;
  // Without a main document the tracker takes the question for a frame's: it decides, and
  // changes no page-load state.
  if (kind != Navigation::Undetermined) request->mainDocumentUrl = *url;
  platform::UrlRequestPtr shared = request;
  auto type = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
  std::weak_ptr<GtkWebView> alive = weak_from_this();

  if (fragmentOnly) {
    // The web process waits for this decision and runs no script until it has it: decide
    // now, ask the delegate after this event, and perform the navigation again if it agrees,
    // as the page's own, so that the engine keeps it within the document.
    webkit_policy_decision_ignore(decision);
    loop_.post([this, alive, shared, type, uri, kind] {
      if (alive.expired() || !askDelegate(shared, type, kind)) return;
      approvedFragmentNavigations_.insert(uri);
      std::string script = "location.href=" + scriptStringLiteral(uri);
      webkit_web_view_evaluate_javascript(webKitView(), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    });
    return true;
  }
  if (loop_.depth() > 0) {
    // Inside a wait for a script's value: the question waits too, its decision with it.
    loop_.post([this, alive, shared, type, waiting = Ref<WebKitPolicyDecision>::share(decision), kind] {
      bool allowed = !alive.expired() && askDelegate(shared, type, kind);
      if (allowed) webkit_policy_decision_use(waiting.get());
      else webkit_policy_decision_ignore(waiting.get());
    });
    return true;
  }
  if (askDelegate(shared, type, kind)) webkit_policy_decision_use(decision);
  else webkit_policy_decision_ignore(decision);
  return true;
}

bool GtkWebView::askDelegate(const platform::UrlRequestPtr& request, platform::NavigationType type, Navigation kind) {
  auto delegate = delegate_.lock();
  if (delegate && !delegate->shouldStartLoad(request, type)) return false;
  // Not something a page can show (a telephone number, a mail address): handing it to another
  // program is the host's, with the user's leave; the page stays.
  if (!GtkWebEngine::loadsScheme(request->url.scheme())) return false;
  switch (kind) {
    case Navigation::Page:
      allowed_ = request;
      pageNavigationAllowed_ = true;
      break;
    case Navigation::Undetermined: {
      auto page = std::make_shared<platform::UrlRequest>(*request);
      page->mainDocumentUrl = page->url;
      undetermined_ = Question{std::move(page), type};
      break;
    }
    case Navigation::SameDocument:
      break;
  }
  return true;
}

}  // namespace vyr::gtk
