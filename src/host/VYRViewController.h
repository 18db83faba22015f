#pragma once
// The container: owns the web view, the bridge objects, the configuration and the services;
// starts the app, relays life-cycle events, decides navigations. Its making is
// VYRViewController.cpp; the page shown (PageLoads), the navigations (Navigation) and the
// application's events (AppEvents) are VYRViewController<Job>.cpp beside it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Url.h"
#include "base/Value.h"
#include "host/NotificationCenter.h"
#include "host/OtherAppHandOver.h"
#include "platform/StatusBar.h"
#include "platform/WebView.h"

namespace vyr {

class AppFileConfinement;
class VYRCommandDelegate;
class VYRCommandDelegateImpl;
class VYRCommandQueue;
class VYRPlugin;
class VYRWebViewDelegate;
class VYRWhitelist;
struct WebStorageLaunch;

// The three orientation answers the platform asks of the container.
class VYRScreenOrientationDelegate {
 public:
  virtual ~VYRScreenOrientationDelegate() = default;
  virtual int supportedInterfaceOrientations() = 0;
  virtual bool shouldAutorotateToInterfaceOrientation(int orientation) = 0;
  virtual bool shouldAutorotate() = 0;
};

class VYRViewController : public platform::WebViewDelegate,
                          public VYRScreenOrientationDelegate,
                          public platform::StatusBarAppearance,
                          public std::enable_shared_from_this<VYRViewController> {
 public:
  // Creates the container and runs its one-time initialisation (`__init`).
  static std::shared_ptr<VYRViewController> create();
  ~VYRViewController() override;
  VYRViewController(const VYRViewController&) = delete;
  VYRViewController& operator=(const VYRViewController&) = delete;

  // Start-up.
  void loadSettings();
  virtual void viewDidLoad();
  void createTandleView();
  std::shared_ptr<platform::WebView> newVeyraViewWithFrame(platform::Rect frame);
  std::optional<Url> appUrl();
  std::optional<Url> errorUrl();
  const Value* settingForKey(const std::string& name) const;
  void setSetting(Value value, const std::string& name);
  std::string userAgent();
  void printVersion();
  void printMultitaskingInfo();
  // The information list's "UIApplicationExitsOnSuspend" (absent: false).
  static bool appExitsOnSuspend();
  void printPlatformVersionWarning();
  static std::vector<int> parseInterfaceOrientations(const Value* orientations);

  // The container's view, created on first use.
  std::shared_ptr<platform::View> view();

  // Registry.
  void registerPluginWithClassName(const std::shared_ptr<VYRPlugin>& plugin, const std::string& className);
  void registerPluginWithPluginName(const std::shared_ptr<VYRPlugin>& plugin, const std::string& pluginName);
  virtual std::shared_ptr<VYRPlugin> getCommandInstance(const std::string& pluginName);

  // Life cycle.
  void onAppWillResignActive();
  void onAppDidEnterBackground();
  void onAppWillEnterForeground();
  void onAppDidBecomeActive();
  void onAppWillTerminate();
  void onPageDidLoad(const Notification& notification);
  virtual void didReceiveMemoryWarning();
  virtual void viewDidUnload();
  // Runs the base view controller's memory purge: releases the view while it is not shown.
  virtual void purgeViewOnMemoryWarning();

  // Page loads, as the page-load tracker reports them.
  bool shouldStartLoad(const platform::UrlRequestPtr& request, platform::NavigationType type) override;
  void didStartLoad() override;
  void didFinishLoad() override;
  void didFailLoad(const platform::Error& error) override;
  // The first end in a while loads the start page again; another soon after shows the error
  // page; more in the same spell leave the view as it is.
  void webContentProcessDidEnd() override;

  // Orientation.
  int supportedInterfaceOrientations() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  // The container's own rule: always true; enabledAutorotation, once set, answers instead.
  bool shouldAutorotate() override { return enabledAutorotation.value_or(shouldAutorotateDefaultValue()); }
  bool shouldAutorotateDefaultValue() const { return true; }
  void setEnabledAutorotation(bool on) { enabledAutorotation = on; }
  // Set while a cover restricts rotation; none before anything set it.
  std::optional<bool> enabledAutorotation;
  bool supportsOrientation(int orientation) const;
  static int mapIosOrientationToJsOrientation(int orientation);

  // The status bar, when it follows the container: the answers a service set, none meaning
  // not hidden and the default style.
  std::optional<bool> sb_hideStatusBar;
  std::optional<platform::StatusBarStyle> sb_statusBarStyle;
  bool prefersStatusBarHidden() const override { return sb_hideStatusBar.value_or(false); }
  platform::StatusBarStyle preferredStatusBarStyle() const override {
    return sb_statusBarStyle.value_or(platform::StatusBarStyle::Default);
  }
  // Asks the platform to read the two answers again.
  void setNeedsStatusBarAppearanceUpdate();
  // Whether the container's view is laid out under the status bar too.
  bool wantsFullScreenLayout = false;

  // Opened URLs.
  void processOpenUrl(const Url& url);
  void processOpenUrl(const Url& url, bool pageLoaded);

  // Utilities for services and the application.
  bool URLisAllowed(const Url& url) const;
  // Hands the URL to another program as the user wants it (OtherAppHandOver.h); `gesture`: the
  // user's gesture it comes from.
  void handOverToOtherApp(const Url& url, std::optional<std::uint64_t> gesture, std::function<void(bool handed)> done = {});
  void javascriptAlert(const std::string& text);
  static std::optional<std::string> applicationDocumentsDirectory();
  std::optional<std::string> appURLScheme() const;
  static std::optional<Value> getBundlePlist(const std::string& name);

  std::shared_ptr<VYRCommandDelegate> commandDelegate() const;
  std::shared_ptr<VYRCommandQueue> commandQueue() const { return _commandQueue; }
  std::int64_t identity() const { return reinterpret_cast<std::intptr_t>(this); }
  std::int64_t userAgentLockToken() const { return _userAgentLockToken; }

  bool loadFromString = false;
  bool initialized = false;
  std::shared_ptr<platform::WebView> webView;
  std::vector<int> supportedOrientations;
  std::map<std::string, std::shared_ptr<VYRPlugin>> pluginObjects;
  std::map<std::string, std::string> pluginsMap;
  std::shared_ptr<const VYRWhitelist> whitelist;
  // The folders the pages' file URLs may reach.
  std::shared_ptr<const AppFileConfinement> fileConfinement;
  std::vector<std::string> startupPluginNames;
  Object settings;
  std::string wwwFolderName;
  std::string startPage;
  std::optional<Url> openURL;
  std::optional<std::string> baseUserAgent;

 protected:
  VYRViewController() = default;
  // `__init`: queue, delegate, observers, orientations, start-up lines, configuration.
  void init();
  template <class Container>
  static std::shared_ptr<Container> createAs() {
    std::shared_ptr<Container> vc(new Container());
    vc->init();
    return vc;
  }

 private:
  void confineFileUrls();
  // A file URL outside the app's folders, refused as the whitelist refuses (logged).
  bool refusesFile(const Url& url) const;
  // The steps of viewDidLoad.
  void connectWebView();
  void configureWebView();
  // The bridge's start-up data, in every page before its scripts: the services the app declares
  // (pluginsMap's names), so that a page module can tell at once that its service is missing.
  void handPageTheServices();
  void startStartupPlugins();
  // The web storage service, made with what the launch's restore found.
  void startWebStorage(WebStorageLaunch launch);
  // Once the user-agent lock is held: the start page, or the page saying it is missing.
  void loadStartPage(std::int64_t lockToken, const std::optional<Url>& startUrl);
  // Loads the start page (none: it is missing) once the user-agent lock is had.
  void requestStartPage(const std::optional<Url>& startUrl);
  // What the platform may call after the start page failed: the start page, looked up again.
  std::function<void()> startPageRetry();
  // The web view no longer reports to the container, which lets it go.
  void detachWebView();
  // The navigation decision proper (shouldStartLoad adds the error page's bookkeeping).
  bool decideNavigation(const platform::UrlRequestPtr& request, platform::NavigationType type);
  // A navigation to a URL the web view does not show: to the program that opens it, or to the
  // page (handleOpenURL) when none does. Refused either way.
  bool passOn(const platform::UrlRequest& request, platform::NavigationType type);
  void releaseUserAgentLock();
  std::optional<Url> urlWithErrorQuery(const Url& errorPage, const std::string& message) const;
  // The error page with the message, or the message alone where the app has none.
  void showErrorPage(const std::string& message);
  std::shared_ptr<VYRCommandDelegateImpl> _commandDelegate;
  std::shared_ptr<VYRCommandQueue> _commandQueue;
  std::optional<std::string> _userAgent;
  std::int64_t _userAgentLockToken = 0;
  bool pageFinished_ = false;
  std::shared_ptr<VYRWebViewDelegate> _webViewDelegate;
  std::shared_ptr<platform::View> view_;
  bool configurationMissing_ = false;
  // The error page asked for after a failure, until a page has loaded or another one starts.
  std::optional<Url> errorPageRequested_;
  // The ends of the web content process close together, and when the last one was.
  int processEndsInSpell_ = 0;
  double lastProcessEnd_ = 0;
  bool viewShown_ = false;
  OtherAppHandOver otherApps_;
};

}  // namespace vyr
