#pragma once
// Windows, plain views, scroll views and web views of the simulated platform. A web view
// hosts a SimPage, records every load and script, and plays each load's reports to its
// delegate on the main run loop (or leaves them to the test when loads are driven by hand).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/sim/SimLaunchCover.h"
#include "backends/sim/SimPage.h"
#include "platform/Application.h"
#include "platform/WebView.h"

namespace vyr::sim {

class SimView : public platform::View, public std::enable_shared_from_this<SimView> {
 public:
  explicit SimView(platform::Rect frame) : frame_(frame) {}
  ~SimView() override;
  platform::Rect bounds() const override { return {0, 0, frame_.width, frame_.height}; }
  platform::Rect frame() const override { return frame_; }
  // A new size lays the subviews out as their masks say (when this view resizes them) and tells
  // the covers.
  void setFrame(platform::Rect frame) override;
  void setHidden(bool hidden) override { hidden_ = hidden; }
  bool isHidden() const override { return hidden_; }
  void addSubview(std::shared_ptr<platform::View> view) override;
  void removeFromSuperview() override;
  void setAutoresizesSubviews(bool on) override { autoresizesSubviews_ = on; }
  void sendSubviewToBack(const platform::View* view) override;
  std::vector<std::shared_ptr<platform::View>> subviews() const override { return subviews_; }
  void setAutoresizingMask(int mask) override { autoresizingMask = mask; }
  void setBackgroundColor(platform::Color color) override { backgroundColor = color; }
  SimView* superview() const { return superview_; }
  std::shared_ptr<SimLaunchCover> cover(std::function<void()> boundsChanged);
  // The cover on screen over this view, or nullptr; while there is one, no input reaches the view.
  std::shared_ptr<SimLaunchCover> visibleCover() const;
  bool userInteractionEnabled() const { return !visibleCover(); }
  // Every cover put over this view, in order.
  const std::vector<std::shared_ptr<SimLaunchCover>>& covers() const { return covers_; }

  int autoresizingMask = 0;
  std::optional<platform::Color> backgroundColor;

 private:
  void removeSubview(const SimView* view);
  platform::Rect frame_;
  bool hidden_ = false;
  bool autoresizesSubviews_ = true;
  SimView* superview_ = nullptr;
  std::vector<std::shared_ptr<platform::View>> subviews_;
  std::vector<std::shared_ptr<SimLaunchCover>> covers_;
};

class SimScrollView : public platform::ScrollView {
 public:
  void setBounces(bool on) override { bounces_ = on; }
  bool bounces() const override { return bounces_; }
  void setDecelerationRate(double rate) override { rate_ = rate; }
  double decelerationRate() const override { return rate_; }
  void setScrollEnabled(bool on) override { scrollEnabled_ = on; }
  bool isScrollEnabled() const override { return scrollEnabled_; }
  void setScrollDelegate(std::weak_ptr<platform::ScrollViewDelegate> d) override { delegate_ = std::move(d); }
  std::weak_ptr<platform::ScrollViewDelegate> scrollDelegate() const override { return delegate_; }
  void setContentOffset(platform::Point offset) override { offset_ = offset; }
  platform::Point contentOffset() const { return offset_; }
  void setScrollsToTop(bool on) override { scrollsToTop_ = on; }
  bool scrollsToTop() const override { return scrollsToTop_; }

  // The content moves (the user drags, or the page reveals a focused field): the delegate hears
  // of it. A drag does nothing while scrolling is off.
  void userScrolls(platform::Point to) {
    if (scrollEnabled_) moveTo(to);
  }
  void pageScrolls(platform::Point to) { moveTo(to); }

 private:
  void moveTo(platform::Point to) {
    offset_ = to;
    if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
  }
  bool bounces_ = true;
  double rate_ = platform::kScrollDecelerationRateFast;
  bool scrollEnabled_ = true;
  bool scrollsToTop_ = true;
  std::weak_ptr<platform::ScrollViewDelegate> delegate_;
  platform::Point offset_;
};

struct SimLoad {
  platform::UrlRequestPtr request;   // for loadRequest
  std::optional<std::string> html;   // for loadHtmlString
  std::optional<Url> baseUrl;
};

class SimWebView : public platform::WebView, public std::enable_shared_from_this<SimWebView> {
 public:
  SimWebView(platform::Rect frame, std::string baseUserAgent);

  // platform::View
  platform::Rect bounds() const override { return view_.bounds(); }
  platform::Rect frame() const override { return view_.frame(); }
  void setFrame(platform::Rect frame) override { view_.setFrame(frame); }
  void setHidden(bool hidden) override { view_.setHidden(hidden); }
  bool isHidden() const override { return view_.isHidden(); }
  void addSubview(std::shared_ptr<platform::View> v) override { view_.addSubview(std::move(v)); }
  void removeFromSuperview() override { view_.removeFromSuperview(); }
  void setAutoresizesSubviews(bool on) override { view_.setAutoresizesSubviews(on); }
  void sendSubviewToBack(const platform::View* v) override { view_.sendSubviewToBack(v); }
  std::vector<std::shared_ptr<platform::View>> subviews() const override { return view_.subviews(); }
  void setAutoresizingMask(int mask) override { view_.setAutoresizingMask(mask); }
  void setBackgroundColor(platform::Color color) override { view_.setBackgroundColor(color); }

  // platform::WebView
  void setDelegate(std::weak_ptr<platform::WebViewDelegate> delegate) override { delegate_ = std::move(delegate); }
  void loadRequest(platform::UrlRequestPtr request) override;
  void loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl) override;
  std::string evaluateScript(std::string_view script) override;
  // Recorded, then evaluated as the script text, as a page would.
  void evaluateCallForBatch(std::string script, platform::PageCall call, std::function<void(std::string)> done) override {
    calls_.push_back(std::move(call));
    done(evaluateScript(script));
  }
  void setScriptMessageHandler(std::function<void(std::string)> handler) override {
    scriptMessageHandler_ = std::move(handler);
  }
  void setStartScript(std::string script) override { startScript = std::move(script); }
  std::string userAgent() const override { return page_.userAgent; }
  // Shows what a browser engine shows: web pages, files, data and its own blank page.
  bool showsScheme(const std::string& scheme) const override;
  std::optional<std::uint64_t> latestUserGesture() const override { return gestures_ ? std::optional(gestures_) : std::nullopt; }
  platform::UrlRequestPtr currentRequest() const override { return current_; }
  void setScalesPageToFit(bool on) override { scalesPageToFit = on; }
  // A simulated view has every preference.
  void applyPreferences(const platform::WebViewPreferences& applied) override { preferences = applied; }
  platform::ScrollView* scrollView() override { return hasOwnScrollView ? &scrollView_ : nullptr; }
  std::vector<platform::ScrollView*> subviewScrollViews() override;
  // The web view's own scroll view, for tests to move.
  SimScrollView& ownScrollView() { return scrollView_; }

  // What tests read and set.
  SimPage& page() { return page_; }
  const std::vector<SimLoad>& loads() const { return loads_; }
  const std::vector<std::string>& scripts() const { return scripts_; }
  // The calls handed over in pieces (their script texts are in scripts() too).
  const std::vector<platform::PageCall>& calls() const { return calls_; }
  std::shared_ptr<platform::WebViewDelegate> delegate() const { return delegate_.lock(); }
  SimView& view() { return view_; }

  bool scalesPageToFit = false;
  std::string startScript;  // what setStartScript gave
  platform::WebViewPreferences preferences;
  bool hasOwnScrollView = true;
  std::vector<std::shared_ptr<SimScrollView>> subviewScrolls;
  // When false, loads stop after the navigation question; the test reports start/finish/failure.
  bool autoCompleteLoads = true;

  void endEditing() override { ++editingEnded; }
  void setHidesInputAccessoryView(bool hide) override;
  bool hidesInputAccessoryView() const override { return browserViewClass == kBrowserViewMinusAccessory; }
  // The web view's part that shows the page and takes keyboard input, by its class, which
  // decides whether a keyboard gets the accessory bar; none for a web view without one.
  static constexpr const char* kBrowserView = "UIWebBrowserView";
  static constexpr const char* kBrowserViewMinusAccessory = "UIWebBrowserViewMinusAccessoryView";
  std::optional<std::string> browserViewClass = std::string(kBrowserView);
  int inputViewReloads = 0;
  int editingEnded = 0;

  // Navigation as the page or the user starts it: the delegate is asked, as a new event.
  // Returns nothing; the answer shows in the state (allowed navigations become loads).
  void navigate(platform::UrlRequestPtr request, platform::NavigationType type, bool topLevel = true);
  // The user clicks or types in the page: a new gesture (its number).
  std::uint64_t userGesture() { return ++gestures_; }
  // The user starts the navigation (a click on a link): a new gesture, which the request
  // carries, as the engine says of a navigation a gesture started.
  void userNavigates(platform::UrlRequestPtr request, platform::NavigationType type, bool topLevel = true);
  // The reports of a load, for tests that drive loads by hand.
  void reportStart();
  void reportFinish();
  void reportFailure(const platform::Error& error);
  // The page's process ends, as a crash or a kill ends it.
  void reportProcessEnded();
  // A script message the page posts (window.webkit.messageHandlers.veyra.postMessage(text)),
  // delivered as a new event on the main run loop; false when no handler is set.
  bool postScriptMessage(std::string message);
  // The answers the delegate gave to navigation questions, in order.
  const std::vector<bool>& navigationAnswers() const { return answers_; }
  // Drops the records of scripts and of what reached the page, for long runs.
  void forgetHistory();

 private:
  void startLoad(platform::UrlRequestPtr request);
  void applyUserAgent();
  SimView view_;
  SimScrollView scrollView_;
  SimPage page_;
  std::weak_ptr<platform::WebViewDelegate> delegate_;
  std::function<void(std::string)> scriptMessageHandler_;
  platform::UrlRequestPtr current_;
  std::vector<SimLoad> loads_;
  std::vector<std::string> scripts_;
  std::vector<platform::PageCall> calls_;
  std::vector<bool> answers_;
  std::uint64_t gestures_ = 0;
};

class SimWindow : public platform::Window {
 public:
  explicit SimWindow(platform::Rect frame) : frame_(frame) {}
  platform::Rect bounds() const override { return frame_; }
  void setAutoresizesSubviews(bool on) override { autoresizesSubviews = on; }
  void setRootView(std::shared_ptr<platform::View> view, std::function<void()> viewDidLoad) override;
  void makeKeyAndVisible() override;

  bool autoresizesSubviews = false;
  bool visible = false;
  std::shared_ptr<platform::View> rootView;

 private:
  platform::Rect frame_;
  std::function<void()> viewDidLoad_;
  bool loaded_ = false;
};

}  // namespace vyr::sim
