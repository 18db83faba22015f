#pragma once
// The page-load tracker between a web view and the container. The web view reports every
// load it performs (the page's, each frame's, each redirect's); the tracker forwards exactly
// one start and one finish or failure per top-level page load to the wrapped delegate, and
// passes every navigation question on to it. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/UrlRequest.h"
#include "platform/WebView.h"

namespace vyr {

class VYRWebViewDelegate : public platform::WebViewDelegate, public std::enable_shared_from_this<VYRWebViewDelegate> {
 public:
  // The numbers appear in log lines.
  enum class State : std::int64_t {
    Idle = 0,
    AwaitingStart = 1,  // a top-level navigation was allowed; its start is not reported yet
    Loading = 2,        // `_loadCount` counts the loads in flight
    PollingStart = 3,   // polling mode: waiting for the new page to replace the old one
    PollingFinish = 4,  // polling mode: waiting for the new page to finish
    Cancelled = 5,      // a load in progress was cancelled; a later start resumes Loading
  };

  // Both references are weak: the container owns the web view and this tracker. Without the
  // wrapped delegate nothing is forwarded; without the web view nothing is evaluated.
  static std::shared_ptr<VYRWebViewDelegate> initWithDelegate(std::weak_ptr<platform::WebViewDelegate> delegate,
                                                              std::weak_ptr<platform::WebView> webView);

  bool shouldStartLoad(const platform::UrlRequestPtr& request, platform::NavigationType navigationType) override;
  void didStartLoad() override;
  void didFinishLoad() override;
  void didFailLoad(const platform::Error& error) override;
  void webContentProcessDidEnd() override;

  State state() const { return _state; }
  std::int64_t loadCount() const { return _loadCount; }
  std::int64_t curLoadToken() const { return _curLoadToken; }
  std::int64_t loadStartPollCount() const { return _loadStartPollCount; }

  // Frame navigations the tracker lets through: the schemes other apps open, and whatever the
  // URL loading system can load.
  static bool shouldLoadRequest(const platform::UrlRequest& request);
  // Whether the two requests name the same URL once their fragments are cut off; false when
  // either is missing.
  // (The selector's pieces are joined: a method named `request` would be hidden by every
  // parameter of that name.)
  static bool requestIsEqualToRequestAfterStrippingFragments(const platform::UrlRequest* request,
                                                             const platform::UrlRequest* other);

 private:
  VYRWebViewDelegate(std::weak_ptr<platform::WebViewDelegate> delegate, std::weak_ptr<platform::WebView> webView)
      : _delegate(std::move(delegate)), _webView(std::move(webView)) {}

  bool isTopLevel(const platform::UrlRequestPtr& request, const platform::UrlRequestPtr& current) const;
  // Polling mode, for systems whose web view reports loads too unreliably to count them.
  bool isPageLoaded(platform::WebView& webView);
  bool isJsLoadTokenSet(platform::WebView& webView);
  void setLoadToken(platform::WebView& webView);
  std::string evalForCurrentURL(platform::WebView& webView);
  void pollForPageLoadStart(platform::WebView& webView);
  void pollForPageLoadFinish(platform::WebView& webView);
  // While polling, any load event the web view reports only prompts the poll of the state.
  void pollNow();
  // Runs the poll again after the polling interval, unless the tracker or the web view is gone.
  void schedulePoll(void (VYRWebViewDelegate::*poll)(platform::WebView&));

  void forwardStart();
  void forwardFinish();
  void forwardFailure(const platform::Error& error);

  std::weak_ptr<platform::WebViewDelegate> _delegate;
  std::weak_ptr<platform::WebView> _webView;
  std::int64_t _loadCount = -1;
  State _state = State::Idle;
  std::int64_t _curLoadToken = 0;
  std::int64_t _loadStartPollCount = 0;
};

}  // namespace vyr
