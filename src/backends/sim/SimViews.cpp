/*
 * Models the view tree, web views and the window. A SimView owns its subviews and holds a raw
 * pointer back to its superview, so adding, removing and destroying views must keep both sides in
 * step. A web view wraps a SimView and takes each load through navigate(), which asks the
 * delegate, and then startLoad(), which resets the page and reports start and finish. Loads begin
 * as posted events that hold the web view weakly, so one destroyed in the meantime is skipped.
 */
#include "backends/sim/SimViews.h"

#include <algorithm>

#include "base/Text.h"
#include "platform/Platform.h"

namespace vyr::sim {

void SimView::sendSubviewToBack(const platform::View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  // Holds a reference while the view is out of the list; the first position is the back.
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
}

namespace {

// The simulated part behind a view of this platform, or nullptr.
SimView* simViewOf(const platform::View* view) {
  if (auto* plain = dynamic_cast<const SimView*>(view)) return const_cast<SimView*>(plain);
  // A web view is not a SimView but contains one, so it needs its own cast to reach the part that
  // carries frame and superview.
  if (auto* web = dynamic_cast<const SimWebView*>(view)) return &const_cast<SimWebView*>(web)->view();
  return nullptr;
}

// One side of a subview as its superview's side grew by `delta`: a flexible size takes it all.
void follow(double& size, double delta, bool flexible) {
  // Shrinking stops at zero: a width of 100 with a delta of -120 becomes 0, not -20.
  if (flexible) size = std::max(0.0, size + delta);
}

}  // namespace

SimView::~SimView() {
  // Subviews can outlive this view through other owners, so their raw back pointers are cleared,
  // but only where they still point here.
  for (const auto& view : subviews_)
    if (SimView* sub = simViewOf(view.get()); sub && sub->superview_ == this) sub->superview_ = nullptr;
}

void SimView::addSubview(std::shared_ptr<platform::View> view) {
  if (SimView* sub = simViewOf(view.get())) {
    // Leaving the old superview first keeps a view in one list at a time. Adding it again to the
    // same superview moves it to the end, the front.
    sub->removeFromSuperview();
    sub->superview_ = this;
  }
  subviews_.push_back(std::move(view));
}

void SimView::removeFromSuperview() {
  if (!superview_) return;
  SimView* from = superview_;
  // Cleared before the removal, which may drop the last reference and destroy this view; no member
  // is touched afterwards.
  superview_ = nullptr;
  from->removeSubview(this);
}

void SimView::removeSubview(const SimView* view) {
  std::erase_if(subviews_, [&](const auto& v) { return simViewOf(v.get()) == view; });
}

void SimView::setFrame(platform::Rect frame) {
  // Subviews change by the difference, not in proportion: going from 320x480 to 480x320 gives dw =
  // 160 and dh = -160, so a 320x44 subview with only flexible width becomes 480x44. Its origin
  // stays, and its own setFrame() carries the change further down.
  double dw = frame.width - frame_.width, dh = frame.height - frame_.height;
  frame_ = frame;
  if (autoresizesSubviews_ && (dw != 0 || dh != 0))
    for (const auto& view : subviews_) {
      SimView* sub = simViewOf(view.get());
      if (!sub) continue;
      platform::Rect r = sub->frame_;
      follow(r.width, dw, sub->autoresizingMask & platform::kAutoresizingFlexibleWidth);
      follow(r.height, dh, sub->autoresizingMask & platform::kAutoresizingFlexibleHeight);
      if (r != sub->frame_) sub->setFrame(r);
    }
  // Covers are told on each call, even when the size is unchanged. The copy keeps the loop valid
  // if a callback adds a cover.
  auto covers = covers_;
  for (const auto& c : covers) c->viewResized();
}

std::shared_ptr<SimLaunchCover> SimView::cover(std::function<void()> boundsChanged) {
  // The view owns its covers, so it hands them a weak pointer to itself rather than a shared one
  // that could form a cycle.
  auto made = std::make_shared<SimLaunchCover>(weak_from_this(), std::move(boundsChanged));
  covers_.push_back(made);
  return made;
}

std::shared_ptr<SimLaunchCover> SimView::visibleCover() const {
  for (const auto& c : covers_)
    if (c->covers(*this)) return c;
  return nullptr;
}

SimWebView::SimWebView(platform::Rect frame, std::string baseUserAgent)
: view_(frame) {
  page_.userAgent = std::move(baseUserAgent);
}

std::vector<platform::ScrollView*> SimWebView::subviewScrollViews() {
  std::vector<platform::ScrollView*> out;
  for (auto& s : subviewScrolls) out.push_back(s.get());
  return out;
}

void SimWebView::setHidesInputAccessoryView(bool hide) {
  if (!browserViewClass) return;
  browserViewClass = hide ? kBrowserViewMinusAccessory : kBrowserView;
  // A keyboard already up loses or regains its bar at once.
  ++inputViewReloads;
}

void SimWebView::applyUserAgent() {
  // As the engine does: the process-wide registered default is what the page sends and shows
  // from its next load on.
  if (auto userAgent = platform::current().userDefaults().stringForKey("UserAgent")) page_.userAgent = *userAgent;
}

void SimWebView::loadRequest(platform::UrlRequestPtr request) {
  applyUserAgent();
  // The load is recorded at once, but the delegate is asked only in the posted event, after the
  // caller has returned.
  loads_.push_back({request, std::nullopt, std::nullopt});
  auto self = weak_from_this();
  platform::current().runLoop().post([self, request] {
    if (auto me = self.lock()) me->navigate(request, platform::NavigationType::Other);
  });
}

void SimWebView::loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl) {
  applyUserAgent();
  loads_.push_back({nullptr, html, baseUrl});
  auto request = std::make_shared<platform::UrlRequest>();
  // Without a base URL the document counts as about:blank. The HTML text itself stays in the load
  // record; only this request is navigated.
  request->url = baseUrl.value_or(*Url::parse("about:blank"));
  request->mainDocumentUrl = request->url;
  auto self = weak_from_this();
  platform::UrlRequestPtr req = request;
  platform::current().runLoop().post([self, req] {
    if (auto me = self.lock()) me->navigate(req, platform::NavigationType::Other);
  });
}

std::string SimWebView::evaluateScript(std::string_view script) {
  scripts_.emplace_back(script);
  return page_.evaluate(script);
}

bool SimWebView::postScriptMessage(std::string message) {
  if (!scriptMessageHandler_) return false;
  auto self = weak_from_this();
  platform::current().runLoop().post([self, message = std::move(message)]() mutable {
    auto me = self.lock();
    // Checked again on delivery, since the handler may have been cleared after the message was
    // posted.
    if (me && me->scriptMessageHandler_) me->scriptMessageHandler_(std::move(message));
  });
  return true;
}

bool SimWebView::showsScheme(const std::string& scheme) const {
  std::string lower = toLower(scheme);
  for (const char* shown : {"http", "https", "file", "data", "about", "blob"})
    if (lower == shown) return true;
  return false;
}

void SimWebView::userNavigates(platform::UrlRequestPtr request, platform::NavigationType type, bool topLevel) {
  // Copied so that the gesture number does not show up in the caller's request.
  auto gestured = std::make_shared<platform::UrlRequest>(*request);
  gestured->userGesture = userGesture();
  navigate(std::move(gestured), type, topLevel);
}

void SimWebView::navigate(platform::UrlRequestPtr request, platform::NavigationType type, bool topLevel) {
  // A frame's request naming itself as main document is given the current page's URL instead, so
  // the delegate can tell it from a top-level navigation.
  if (!topLevel && request->mainDocumentUrl == std::optional<Url>(request->url)) {
    auto frame = std::make_shared<platform::UrlRequest>(*request);
    frame->mainDocumentUrl = current_ ? std::optional<Url>(current_->url) : std::nullopt;
    request = frame;
  }
  auto delegate = delegate_.lock();
  bool allowed = !delegate || delegate->shouldStartLoad(request, type);
  // The answer is recorded for frames too, but only an allowed top-level navigation goes on to
  // change the page.
  answers_.push_back(allowed);
  if (!allowed || !topLevel) return;
  // A change of the fragment alone keeps the document.
  auto cut = [](const std::string& s) { return s.substr(0, s.find('#')); };
  // Going from page.html to page.html#b only updates locationHref, with no reports. The identical
  // URL, or one without a fragment, fails the later conditions and loads the document anew.
  if (current_ && cut(current_->url.absoluteString()) == cut(request->url.absoluteString()) &&
      page_.locationHref != request->url.absoluteString() && request->url.fragment()) {
    page_.locationHref = request->url.absoluteString();
    return;
  }
  startLoad(request);
}

void SimWebView::startLoad(platform::UrlRequestPtr request) {
  // The request and page are replaced before any report, so a delegate asking in didStartLoad()
  // sees the new document.
  current_ = std::move(request);
  page_.resetForNewDocument();
  page_.locationHref = current_->url.absoluteString();
  if (!autoCompleteLoads) return;
  reportStart();
  auto self = weak_from_this();
  // Finishing is a separate event, and readyState is set before the report so that scripts run
  // from didFinishLoad() find the page complete.
  platform::current().runLoop().post([self] {
    if (auto me = self.lock()) {
      me->page_.readyState = "complete";
      me->reportFinish();
    }
  });
}

void SimWebView::forgetHistory() {
  scripts_.clear();
  calls_.clear();
  page_.forgetHistory();
}

void SimWebView::reportStart() {
  if (auto d = delegate_.lock()) d->didStartLoad();
}

void SimWebView::reportFinish() {
  if (auto d = delegate_.lock()) d->didFinishLoad();
}

void SimWebView::reportFailure(const platform::Error& error) {
  if (auto d = delegate_.lock()) d->didFailLoad(error);
}

void SimWebView::reportProcessEnded() {
  // With no current request, the next navigation cannot pass for a mere fragment change and loads
  // in full.
  current_.reset();
  if (auto d = delegate_.lock()) d->webContentProcessDidEnd();
}

void SimWindow::setRootView(std::shared_ptr<platform::View> view, std::function<void()> viewDidLoad) {
  rootView = std::move(view);
  viewDidLoad_ = std::move(viewDidLoad);
  // Lets the new root view's callback run once: now if the window is visible, otherwise when it is
  // first shown.
  loaded_ = false;
  if (visible) makeKeyAndVisible();
}

void SimWindow::makeKeyAndVisible() {
  visible = true;
  if (!loaded_ && viewDidLoad_) {
    // Set before the callback, so a nested makeKeyAndVisible() does not run it twice.
    loaded_ = true;
    viewDidLoad_();
  }
}

}  // namespace vyr::sim
