#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.h"
#include "platform/Geometry.h"
#include "platform/UrlRequest.h"

namespace vyr::platform {

enum class NavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

// A script that is one call of a page function, in pieces: an expression naming the
// function, and its arguments as the text of one JSON array.
struct PageCall {
  std::string function;
  std::string argumentsJson;
  // The call hands a callback its result (`function` is the bridge's nativeCallback and the
  // arguments its own): an engine may give the page the arguments in another way, as the
  // bridge's page side reads them (an answer to the page's message).
  bool deliversResult = false;
};

// What a web view reports to its delegate, on the main thread.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool shouldStartLoad(const UrlRequestPtr& request, NavigationType type) = 0;
  virtual void didStartLoad() = 0;
  virtual void didFinishLoad() = 0;
  virtual void didFailLoad(const Error& error) = 0;
  // The process that ran the page ended unasked (it crashed, or was killed): the page is gone
  // (the view has no current request), and no load of it is in progress any more.
  virtual void webContentProcessDidEnd() = 0;
};

// The preferences a web view may have beyond loading pages, each set only when the host sets
// it. A view applies those it has and keeps its own behaviour for the rest.
struct WebViewPreferences {
  std::optional<bool> allowsInlineMediaPlayback;
  std::optional<bool> mediaPlaybackRequiresUserAction;
  std::optional<bool> keyboardDisplayRequiresUserAction;
  std::optional<bool> suppressesIncrementalRendering;
  std::optional<double> gapBetweenPages;
  std::optional<double> pageLength;
  std::optional<int> paginationBreakingMode;  // 0 page, 1 column
  std::optional<int> paginationMode;  // 0 unpaginated, 1 left to right, 2 top to bottom, 3 bottom to top, 4 right to left
  bool operator==(const WebViewPreferences&) const = default;
};

inline constexpr double kScrollDecelerationRateNormal = 0.998;
inline constexpr double kScrollDecelerationRateFast = 0.99;

class ScrollView;

// Told of every scroll movement, the ones the page makes by itself included.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) = 0;
};

class ScrollView {
 public:
  virtual ~ScrollView() = default;
  virtual void setBounces(bool bounces) = 0;
  virtual bool bounces() const = 0;
  virtual void setDecelerationRate(double rate) = 0;
  virtual double decelerationRate() const = 0;
  // Off: the user cannot scroll the content.
  virtual void setScrollEnabled(bool on) = 0;
  virtual bool isScrollEnabled() const = 0;
  virtual void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> delegate) = 0;
  virtual std::weak_ptr<ScrollViewDelegate> scrollDelegate() const = 0;
  virtual void setContentOffset(Point offset) = 0;
  // On: a tap on the status bar scrolls the content to its top.
  virtual void setScrollsToTop(bool on) = 0;
  virtual bool scrollsToTop() const = 0;
};

// How a view follows its superview's size (the bits may be combined).
inline constexpr int kAutoresizingFlexibleWidth = 2;
inline constexpr int kAutoresizingFlexibleHeight = 16;
inline constexpr int kAutoresizingFlexibleBottomMargin = 32;
inline constexpr int kAutoresizingFlexibleWidthHeight = kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight;

// A view in the window's hierarchy.
class View {
 public:
  virtual ~View() = default;
  virtual Rect bounds() const = 0;
  // The view's place and size in its superview.
  virtual Rect frame() const = 0;
  virtual void setFrame(Rect frame) = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual bool isHidden() const = 0;
  // Adding a view it holds already brings that view to the front; a view held by another
  // superview leaves that one.
  virtual void addSubview(std::shared_ptr<View> view) = 0;
  // Nothing happens when the view is in no superview.
  virtual void removeFromSuperview() = 0;
  // On: when this view's size changes, its subviews follow it as their masks say.
  virtual void setAutoresizesSubviews(bool on) = 0;
  virtual void sendSubviewToBack(const View* view) = 0;
  virtual std::vector<std::shared_ptr<View>> subviews() const = 0;
  virtual void setAutoresizingMask(int mask) = 0;
  virtual void setBackgroundColor(Color color) = 0;
};

class WebView : public View {
 public:
  virtual void setDelegate(std::weak_ptr<WebViewDelegate> delegate) = 0;
  virtual void loadRequest(UrlRequestPtr request) = 0;
  virtual void loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl) = 0;
  // Evaluates the script in the page now and gives its value as text ("" for none).
  virtual std::string evaluateScript(std::string_view script) = 0;
  // Evaluates the script after every script handed over before it, for callers that only
  // pass the value on (a batch of commands to enqueue): `done` receives the value on the main
  // thread, possibly before this returns, possibly later. A web engine that evaluates
  // asynchronously can then send many scripts without waiting for each one's answer.
  virtual void evaluateScriptForBatch(std::string script, std::function<void(std::string value)> done) {
    done(evaluateScript(script));
  }
  // The same for a script that is a call of a page function: an engine may hand the page the
  // arguments as values instead of having it parse them as script (cheaper for large ones).
  // `script` is that call written out; evaluating it must have the same effect.
  virtual void evaluateCallForBatch(std::string script, PageCall call, std::function<void(std::string value)> done) {
    (void)call;
    evaluateScriptForBatch(std::move(script), std::move(done));
  }
  // A script run in every page's main frame before any script of the page's own, from the next
  // page on: how the host hands the bridge its start-up data. Setting another replaces it.
  virtual void setStartScript(std::string script) = 0;
  // The receiver of the page's script messages (a batch of commands posted by the page), on
  // the main thread, given the text to keep; an empty function removes it.
  virtual void setScriptMessageHandler(std::function<void(std::string message)> handler) = 0;
  // The request of the page currently shown, or none.
  virtual UrlRequestPtr currentRequest() const = 0;
  // What the web view's pages report as navigator.userAgent, told without loading a page.
  virtual std::string userAgent() const = 0;
  // Whether a navigation to the scheme shows something in the view; other URLs (a telephone
  // number, a mail address) are another program's.
  virtual bool showsScheme(const std::string& scheme) const = 0;
  // The number of the user's latest gesture in the view (they count up from 1), none before
  // the first.
  virtual std::optional<std::uint64_t> latestUserGesture() const = 0;

  virtual void setScalesPageToFit(bool on) = 0;
  virtual void applyPreferences(const WebViewPreferences& preferences) = 0;
  // The web view's own scroll view, or nullptr when it has none; then the scroll views
  // among its direct subviews are the ones to configure.
  virtual ScrollView* scrollView() = 0;
  virtual std::vector<ScrollView*> subviewScrollViews() = 0;

  // Ends editing in the page: the focused field lets go, and an on-screen keyboard goes away.
  virtual void endEditing() = 0;
  // The bar the web view shows above an on-screen keyboard (previous, next, done): hidden or
  // shown again at once, also while a keyboard is up. Nothing happens on a web view that shows
  // no such bar; hidesInputAccessoryView() then stays false.
  virtual void setHidesInputAccessoryView(bool hide) = 0;
  virtual bool hidesInputAccessoryView() const = 0;
};

}  // namespace vyr::platform
