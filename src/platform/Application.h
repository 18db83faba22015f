#pragma once
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"
#include "base/Url.h"
#include "platform/Geometry.h"
#include "platform/LaunchCover.h"
#include "platform/StatusBar.h"

namespace vyr::platform {

class WebView;
class View;
struct UrlRequest;

// The events the platform's application object delivers, on the main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching() = 0;
  virtual bool openUrl(const std::optional<Url>& url) = 0;
  virtual void didReceiveLocalNotification(const std::any& notification) = 0;
  virtual void didRegisterForRemoteNotifications(const Bytes& deviceToken) = 0;
  virtual void didFailToRegisterForRemoteNotifications(const std::any& error) = 0;
  virtual int supportedInterfaceOrientationsForWindow() = 0;
  virtual void didReceiveMemoryWarning() = 0;
  virtual void willResignActive() = 0;
  virtual void didEnterBackground() = 0;
  virtual void willEnterForeground() = 0;
  virtual void didBecomeActive() = 0;
  virtual void willTerminate() = 0;
};

// Process-wide HTTP state of the URL loading system.
struct UrlCacheSettings {
  long memoryCapacity = 0;
  long diskCapacity = 0;
  std::string diskPath;
  bool operator==(const UrlCacheSettings&) const = default;
};
inline constexpr int kCookieAcceptPolicyAlways = 0;

// A window with one root view; showing it asks the root to load its view.
class Window {
 public:
  virtual ~Window() = default;
  virtual Rect bounds() const = 0;
  virtual void setAutoresizesSubviews(bool on) = 0;
  // Called when the window is shown: the root's view is created and loaded then.
  virtual void setRootView(std::shared_ptr<View> view, std::function<void()> viewDidLoad) = 0;
  virtual void makeKeyAndVisible() = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual void setCookieAcceptPolicy(int policy) = 0;
  virtual void setSharedUrlCache(const UrlCacheSettings& cache) = 0;
  virtual UrlCacheSettings sharedUrlCache() const = 0;
  virtual void removeAllCachedResponses() = 0;

  virtual std::shared_ptr<Window> createWindow(Rect frame) = 0;
  virtual std::shared_ptr<View> createView(Rect frame) = 0;
  virtual std::shared_ptr<WebView> createWebView(Rect frame) = 0;
  // Covers the view above all it holds, its input off until the cover is removed;
  // `boundsChanged` runs on the main thread whenever the view's bounds change meanwhile.
  virtual std::shared_ptr<LaunchCover> coverView(const std::shared_ptr<View>& view, std::function<void()> boundsChanged) = 0;
  // The interface orientation the status bar (and the app's screen) is in now (1 to 4).
  virtual int statusBarOrientation() const = 0;
  virtual StatusBar& statusBar() = 0;

  // Whether some installed application can open the URL, and opening it there.
  virtual bool canOpenUrl(const Url& url) = 0;
  virtual bool openUrl(const Url& url) = 0;
  // The URL that opens this app's page of the system settings; none where there is none.
  virtual std::optional<Url> settingsUrl() const { return std::nullopt; }
  // Whether the URL loading system itself has a handler for the request's scheme.
  virtual bool canHandleRequest(const UrlRequest& request) = 0;

  virtual void setNetworkActivityIndicatorVisible(bool visible) = 0;
  // The app's start page could not be shown: it is missing, or its load failed before any
  // page had loaded. `why` is the line the host logged; `retry` asks the host for the start page
  // again, for a development reload once the file may be there.
  virtual void startPageFailed(const std::string& why, std::function<void()> retry) = 0;
  virtual std::optional<std::string> pasteboardString() const = 0;
  virtual void setPasteboardValue(const std::string& text, const std::string& type) = 0;
};

}  // namespace vyr::platform
