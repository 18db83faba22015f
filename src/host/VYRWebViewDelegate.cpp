/*
 * Turns the web view's load reports, which come for frames as well as for the page, into start,
 * finish and failure reports for the page alone. A top-level navigation that is let through puts
 * the state on AwaitingStart; the reports that follow move it on, with _loadCount holding the
 * loads still open. Where an older system starts a load without asking, a token set in the old
 * page and repeated polls find out when a new page has come and is complete. The web view and the
 * delegate are held weakly, and reports for a delegate that is gone are dropped.
 */
#include "host/VYRWebViewDelegate.h"

#include <string_view>

#include "base/Format.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace vyr {
namespace {

// In seconds. With the limit below, an old page that stays is watched for about 2.5 seconds.
constexpr double kPollInterval = 0.05;
// Beyond this many polls the old page is taken to stay; the next report or navigation decides.
constexpr std::int64_t kMaxLoadStartPolls = 50;

std::int64_t number(VYRWebViewDelegate::State state) { return static_cast<std::int64_t>(state); }

// Navigations to the URL shown, fragment and all, that the engine performs within the document.
bool staysInTheDocument(platform::NavigationType type) {
  using platform::NavigationType;
  // Reloads and form submissions are left out, since they load the document again even when the
  // URL is the same.
  return type == NavigationType::LinkClicked || type == NavigationType::BackForward || type == NavigationType::Other;
}

// Without a "#" the whole URL is returned. The result points into the argument and must not
// outlive it.
std::string_view withoutFragment(const std::string& url) { return std::string_view(url).substr(0, url.find('#')); }

}  // namespace

// The object has to be owned by a shared pointer: schedulePoll takes a weak pointer to it, and
// without an owner no later poll would run.
std::shared_ptr<VYRWebViewDelegate> VYRWebViewDelegate::initWithDelegate(
    std::weak_ptr<platform::WebViewDelegate> delegate, std::weak_ptr<platform::WebView> webView) {
  return std::shared_ptr<VYRWebViewDelegate>(new VYRWebViewDelegate(std::move(delegate), std::move(webView)));
}

bool VYRWebViewDelegate::shouldLoadRequest(const platform::UrlRequest& request) {
  const std::string& scheme = request.url.scheme();
  if (scheme == "mailto" || scheme == "tel" || scheme == "sms" || scheme == "blob") return true;
  return platform::current().application().canHandleRequest(request);
}

bool VYRWebViewDelegate::requestIsEqualToRequestAfterStrippingFragments(const platform::UrlRequest* request,
                                                                        const platform::UrlRequest* other) {
  if (!request || !other) return false;
  return withoutFragment(request->url.absoluteString()) == withoutFragment(other->url.absoluteString());
}

// A frame's request names the page as its main document, so its own URL normally differs from
// that. The request must not be null.
bool VYRWebViewDelegate::isTopLevel(const platform::UrlRequestPtr& request,
                                    const platform::UrlRequestPtr& current) const {
  if (current && request == current) return true;
  return request->mainDocumentUrl && request->url == *request->mainDocumentUrl;
}

bool VYRWebViewDelegate::shouldStartLoad(const platform::UrlRequestPtr& request,
                                         platform::NavigationType navigationType) {
  // A question without a request names nothing that could load.
  if (!request) return false;
  // Comes first, so a refused navigation leaves the state of the current load untouched.
  if (auto delegate = _delegate.lock(); delegate && !delegate->shouldStartLoad(request, navigationType)) return false;

  auto webView = _webView.lock();
  auto current = webView ? webView->currentRequest() : nullptr;
  // Frames leave here as well: they must not restart the tracking of the page.
  if (!isTopLevel(request, current)) return shouldLoadRequest(*request);

  // Same document up to the fragment: when the page is elsewhere already, only the fragment
  // changes and no load follows; when the page is at that very URL, this is a reload, unless
  // the URL names a fragment and the navigation is no reload or form: then the engine only
  // scrolls to the fragment already shown.
  if (requestIsEqualToRequestAfterStrippingFragments(request.get(), current.get())) {
    // The web view is set here, because a match needs a current request. With the page at a.html#x
    // and a request for a.html#y, this returns before the state changes; otherwise it would wait
    // for a start that never comes.
    if (evalForCurrentURL(*webView) != request->url.absoluteString()) return true;
    if (request->url.fragment() && staysInTheDocument(navigationType)) return true;
  }

  switch (_state) {
    case State::Idle:
    case State::PollingStart:
    case State::Cancelled:
      // The count may be left over from a load that failed or was cancelled, for example -1.
      _loadCount = 0;
      _state = State::AwaitingStart;
      break;
    case State::Loading:
      // A server redirect of the page being loaded.
      if (_loadCount != 1) logLine("VYRWebViewDelegate: Detected redirect when loadCount=%ld", {_loadCount});
      break;
    case State::AwaitingStart:
    case State::PollingFinish: {
      std::string text = format("VYRWebViewDelegate: Navigation started when state=%ld", {number(_state)});
      logLine("%@", {text});
      _loadCount = 0;
      // The earlier navigation is given up and reported as failed. The state is changed before the
      // report, so a delegate that navigates from within it meets the new state.
      _state = State::AwaitingStart;
      forwardFailure(platform::Error{"VYRWebViewDelegate", 1, text});
      break;
    }
  }
  return true;
}

void VYRWebViewDelegate::didStartLoad() {
  switch (_state) {
    case State::Idle: {
      // Current systems ask before every top-level load; a start without a question is a frame's.
      if (platform::systemVersionAtLeast(platform::current().device(), "6.0")) return;
      auto webView = _webView.lock();
      if (!webView) return;
      _state = State::PollingStart;
      _loadStartPollCount = 0;
      // A new document gets a new window without this token, so the token's absence later shows
      // that the old page is gone.
      setLoadToken(*webView);
      pollForPageLoadStart(*webView);
      return;
    }
    case State::AwaitingStart:
      if (_loadCount != 0) logLine("VYRWebViewDelegate: Unexpected loadCount in didStart. count=%ld", {_loadCount});
      _state = State::Loading;
      _loadCount = 1;
      forwardStart();
      return;
    case State::Loading:
      ++_loadCount;
      return;
    case State::PollingStart:
    case State::PollingFinish:
      pollNow();
      return;
    case State::Cancelled:
      // A load can go on after a cancellation without a new question, so this start counts as the
      // page's. Cancelling a single open load left 0, which becomes 1.
      _state = State::Loading;
      ++_loadCount;
      forwardStart();
      return;
  }
  logLine("VYRWebViewDelegate: Unexpected didStart with state=%ld loadCount=%ld", {number(_state), _loadCount});
}

void VYRWebViewDelegate::didFinishLoad() {
  switch (_state) {
    case State::AwaitingStart:
      logLine("VYRWebViewDelegate: Unexpected didFinish while waiting for load start.");
      return;
    case State::Loading:
      // With a page and one frame open the count is 2: the first finish lowers it to 1, the second
      // is passed on as the page's.
      if (_loadCount == 1) {
        _state = State::Idle;
        _loadCount = 0;
        forwardFinish();
      } else {
        --_loadCount;
      }
      return;
    case State::PollingStart:
    case State::PollingFinish:
      pollNow();
      return;
    case State::Idle:
    case State::Cancelled:
      return;
  }
}

void VYRWebViewDelegate::didFailLoad(const platform::Error& error) {
  const bool cancelled = error.code == platform::kUrlErrorCancelled;
  switch (_state) {
    case State::AwaitingStart:
      // Cancelled differs from Idle in that a start without a question is then taken as the page's
      // load.
      _state = cancelled ? State::Cancelled : State::Idle;
      forwardFailure(error);
      return;
    case State::Loading:
      if (cancelled) {
        _state = State::Cancelled;
        --_loadCount;
        forwardFailure(error);
      } else if (_loadCount == 1) {
        _state = State::Idle;
        _loadCount = -1;
        forwardFailure(error);
      } else {
        // A frame failed; the page's own failure or finish is still to come.
        _loadCount = -1;
      }
      return;
    case State::PollingStart:
    case State::PollingFinish:
      // While polling, a report is only a reason to look at once; what the page answers decides.
      pollNow();
      return;
    case State::Idle:
    case State::Cancelled:
      return;
  }
}

void VYRWebViewDelegate::webContentProcessDidEnd() {
  // Whatever was loading ended with the process; the next load starts afresh.
  _state = State::Idle;
  _loadCount = 0;
  if (auto delegate = _delegate.lock()) delegate->webContentProcessDidEnd();
}

bool VYRWebViewDelegate::isPageLoaded(platform::WebView& webView) {
  std::string readyState = webView.evaluateScript("document.readyState");
  return readyState == "loaded" || readyState == "complete";
}

// Compares text, because script results arrive as strings.
bool VYRWebViewDelegate::isJsLoadTokenSet(platform::WebView& webView) {
  return webView.evaluateScript("window.__veyraLoadToken") == format("%ld", {_curLoadToken});
}

void VYRWebViewDelegate::setLoadToken(platform::WebView& webView) {
  // Counting up first keeps a token left by an earlier round from matching.
  ++_curLoadToken;
  webView.evaluateScript(format("window.__veyraLoadToken=%ld", {_curLoadToken}));
}

// Asks the page itself, since its address can change by fragment without a new request.
std::string VYRWebViewDelegate::evalForCurrentURL(platform::WebView& webView) {
  return webView.evaluateScript("location.href");
}

void VYRWebViewDelegate::pollForPageLoadStart(platform::WebView& webView) {
  // A poll that was scheduled earlier may arrive after the state has moved on; it must then do
  // nothing.
  if (_state != State::PollingStart) return;
  if (isJsLoadTokenSet(webView)) {
    // The old page is still there.
    ++_loadStartPollCount;
    if (_loadStartPollCount < kMaxLoadStartPolls) schedulePoll(&VYRWebViewDelegate::pollForPageLoadStart);
    return;
  }
  _state = State::PollingFinish;
  setLoadToken(webView);
  forwardStart();
  // Checked at once, so a page that is already complete reports its start and finish in the same
  // call.
  pollForPageLoadFinish(webView);
}

void VYRWebViewDelegate::pollForPageLoadFinish(platform::WebView& webView) {
  if (_state != State::PollingFinish) return;
  if (isPageLoaded(webView)) {
    _state = State::Idle;
    forwardFinish();
    return;
  }
  // Unlike the wait for the start, this has no limit; it goes on until the page is complete or the
  // state changes.
  schedulePoll(&VYRWebViewDelegate::pollForPageLoadFinish);
}

void VYRWebViewDelegate::pollNow() {
  auto webView = _webView.lock();
  if (!webView) return;
  if (_state == State::PollingStart) pollForPageLoadStart(*webView);
  else if (_state == State::PollingFinish) pollForPageLoadFinish(*webView);
}

void VYRWebViewDelegate::schedulePoll(void (VYRWebViewDelegate::*poll)(platform::WebView&)) {
  // A scheduled poll is not called off. It holds nothing alive, and ends quietly when this object
  // or the web view is gone.
  platform::current().runLoop().postAfter(kPollInterval, [self = weak_from_this(), poll] {
    auto me = self.lock();
    if (!me) return;
    if (auto webView = me->_webView.lock()) (me.get()->*poll)(*webView);
  });
}

void VYRWebViewDelegate::forwardStart() {
  if (auto delegate = _delegate.lock()) delegate->didStartLoad();
}

void VYRWebViewDelegate::forwardFinish() {
  if (auto delegate = _delegate.lock()) delegate->didFinishLoad();
}

void VYRWebViewDelegate::forwardFailure(const platform::Error& error) {
  if (auto delegate = _delegate.lock()) delegate->didFailLoad(error);
}

}  // namespace vyr
