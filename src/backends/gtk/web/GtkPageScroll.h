#pragma once
// The scrolling of a WebKit page, as the host's scroll view: WebKit scrolls inside the page,
// so scrolling off is a user style sheet that hides the page's overflow (and a scroll back to
// the top), and on again removes it. Bouncing and deceleration have no equivalent: they are
// kept as told. The page's own scroll movements are not reported to the delegate.
#include <memory>

#include "backends/gtk/GtkForward.h"
#include "platform/WebView.h"

typedef struct _WebKitUserStyleSheet WebKitUserStyleSheet;

namespace vyr::gtk {

class GtkPageScroll : public platform::ScrollView {
 public:
  explicit GtkPageScroll(WebKitWebView* view);
  ~GtkPageScroll() override;
  GtkPageScroll(const GtkPageScroll&) = delete;
  GtkPageScroll& operator=(const GtkPageScroll&) = delete;

  void setBounces(bool on) override { bounces_ = on; }
  bool bounces() const override { return bounces_; }
  void setDecelerationRate(double rate) override { rate_ = rate; }
  double decelerationRate() const override { return rate_; }
  void setScrollEnabled(bool on) override;
  bool isScrollEnabled() const override { return !noScroll_; }
  void setScrollDelegate(std::weak_ptr<platform::ScrollViewDelegate> d) override { delegate_ = std::move(d); }
  std::weak_ptr<platform::ScrollViewDelegate> scrollDelegate() const override { return delegate_; }
  void setContentOffset(platform::Point offset) override;
  // A desktop window has no status bar to tap: kept as told.
  void setScrollsToTop(bool on) override { scrollsToTop_ = on; }
  bool scrollsToTop() const override { return scrollsToTop_; }

 private:
  WebKitWebView* view_;
  bool bounces_ = true;
  bool scrollsToTop_ = true;
  double rate_ = platform::kScrollDecelerationRateNormal;
  WebKitUserStyleSheet* noScroll_ = nullptr;
  std::weak_ptr<platform::ScrollViewDelegate> delegate_;
};

}  // namespace vyr::gtk
