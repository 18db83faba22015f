#pragma once
// The application object of the GTK platform: windows and views, the web engine's process-
// wide HTTP state, other applications reached through GIO, and the desktop's clipboard.
#include <functional>
#include <optional>

#include "backends/gtk/GtkForward.h"
#include "platform/Application.h"
#include "platform/UserDefaults.h"

namespace vyr::gtk {

class GtkRunLoop;
class GtkWebEngine;

class GtkApplication : public platform::Application {
 public:
  GtkApplication(GtkWebEngine& engine, GtkRunLoop& loop, platform::UserDefaults& defaults,
                 std::function<void(GtkWidget*)> onFirstWindowShown, std::function<void(std::function<void()>)> onStartPageFailed);

  void setCookieAcceptPolicy(int policy) override;
  void setSharedUrlCache(const platform::UrlCacheSettings& cache) override;
  platform::UrlCacheSettings sharedUrlCache() const override { return cache_; }
  void removeAllCachedResponses() override;

  std::shared_ptr<platform::Window> createWindow(platform::Rect frame) override;
  std::shared_ptr<platform::View> createView(platform::Rect frame) override;
  std::shared_ptr<platform::WebView> createWebView(platform::Rect frame) override;
  // A layer over the view's overlay. The view's bounds are its frame's, fixed: the layer scales
  // what it draws with the window instead, so nothing is laid out again.
  std::shared_ptr<platform::LaunchCover> coverView(const std::shared_ptr<platform::View>& view,
                                                   std::function<void()> boundsChanged) override;
  // A desktop window does not turn, and has no status bar: the bar's state is kept, its frame empty.
  int statusBarOrientation() const override { return 1; }
  platform::StatusBar& statusBar() override { return statusBar_; }

  // Some installed application declares itself the handler of the URL's scheme.
  bool canOpenUrl(const Url& url) override;
  bool openUrl(const Url& url) override;
  bool canHandleRequest(const platform::UrlRequest& request) override;

  void setNetworkActivityIndicatorVisible(bool) override {}
  void startPageFailed(const std::string&, std::function<void()> retry) override { onStartPageFailed_(std::move(retry)); }
  std::optional<std::string> pasteboardString() const override;
  void setPasteboardValue(const std::string& text, const std::string& type) override;

 private:
  GtkWebEngine& engine_;
  GtkRunLoop& loop_;
  platform::UserDefaults& defaults_;
  std::function<void(GtkWidget*)> onFirstWindowShown_;
  std::function<void(std::function<void()>)> onStartPageFailed_;
  platform::UrlCacheSettings cache_;
  platform::KeptStatusBar statusBar_;
};

}  // namespace vyr::gtk
