// The view controller's making: its configuration and settings, the view and web view it
// makes and connects, the user agent, its services (plugins) and what it reads of the bundle.
// The start page and the reports of its loads, the navigation decisions, and the
// application's events are the neighbouring VYRViewController*.cpp files.
#include "host/VYRViewController.h"

#include <algorithm>
#include <filesystem>

#include "base/Json.h"
#include "base/PropertyList.h"
#include "base/Text.h"
#include "host/AppFileConfinement.h"
#include "host/VYRCommandDelegateImpl.h"
#include "host/VYRCommandQueue.h"
#include "host/VYRConfigParser.h"
#include "host/VYRHandleOpenURL.h"
#include "host/VYRLocalStorage.h"
#include "host/VYRPlugin.h"
#include "host/VYRTimer.h"
#include "host/VYRURLProtocol.h"
#include "host/VYRUserAgentUtil.h"
#include "host/VYRWebViewDelegate.h"
#include "host/VYRWhitelist.h"
#include "host/WebViewPreferences.h"
#include "platform/Fatal.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

// Builds the container in two stages. init makes the bridge objects, subscribes to the
// application's notifications and loads config.xml into the settings, the service map, the
// whitelist and the file confinement. viewDidLoad later uses these to prepare web storage, make
// and connect the web view and create the services, and asks for the start page last. Services are
// found in two steps, from a lower-case name in pluginsMap to a class name and from there to the
// one instance in pluginObjects. The destructor and detachWebView undo the connections and give
// back the user-agent lock.
platform::Platform& os() { return platform::current(); }

}  // namespace

std::shared_ptr<VYRViewController> VYRViewController::create() { return createAs<VYRViewController>(); }

// Kept apart from the constructor because weak_from_this and shared_from_this work only once a
// shared_ptr owns the object; createAs sets that up and then calls this. A second call returns at
// once, so no observer is added twice.
void VYRViewController::init() {
  if (initialized) return;
  _commandQueue = std::make_shared<VYRCommandQueue>(weak_from_this());
  _commandDelegate = std::make_shared<VYRCommandDelegateImpl>(shared_from_this());

  auto& center = NotificationCenter::defaultCenter();
  // These callbacks capture a bare this, which keeps nothing alive. The destructor's
  // removeObserver is therefore what stops a notification from reaching a destroyed container.
  center.addObserver(this, notifications::kAppWillTerminate, nullptr, [this](const Notification&) { onAppWillTerminate(); });
  center.addObserver(this, notifications::kAppWillResignActive, nullptr, [this](const Notification&) { onAppWillResignActive(); });
  center.addObserver(this, notifications::kAppDidBecomeActive, nullptr, [this](const Notification&) { onAppDidBecomeActive(); });
  center.addObserver(this, notifications::kAppWillEnterForeground, nullptr, [this](const Notification&) { onAppWillEnterForeground(); });
  center.addObserver(this, notifications::kAppDidEnterBackground, nullptr, [this](const Notification&) { onAppDidEnterBackground(); });
  // Delivers a URL the app was opened with before its page was ready: processOpenUrl keeps it in
  // openURL until this notification comes.
  center.addObserver(this, notifications::kPageDidLoad, nullptr, [this](const Notification& n) { onPageDidLoad(n); });
  // The platform tells every view controller of a memory warning.
  center.addObserver(this, notifications::kAppDidReceiveMemoryWarning, nullptr,
                     [this](const Notification&) { didReceiveMemoryWarning(); });

  supportedOrientations = parseInterfaceOrientations(os().bundle().objectForInfoDictionaryKey("UISupportedInterfaceOrientations"));
  printVersion();
  printMultitaskingInfo();
  printPlatformVersionWarning();
  initialized = true;
  loadSettings();
}

// The URL protocol knows the container by identity(), which is its address and may be reused by a
// later object, so the registration has to end here. The queue is tested for null because init may
// not have run; detachWebView copes with a missing web view and a token of 0.
VYRViewController::~VYRViewController() {
  VYRURLProtocol::unregisterViewController(identity());
  NotificationCenter::defaultCenter().removeObserver(this);
  detachWebView();
  if (_commandQueue) _commandQueue->dispose();
  for (auto& [name, plugin] : pluginObjects) plugin->dispose();
}

// Turns the information list's names into the platform's orientation numbers, in list order.
// Entries that are not strings or not one of the four names are skipped: LandscapeLeft, an unknown
// name and Portrait give {4, 1}.
std::vector<int> VYRViewController::parseInterfaceOrientations(const Value* orientations) {
  std::vector<int> result;
  if (orientations && orientations->isArray()) {
    for (const Value& name : orientations->asArray()) {
      const std::string* s = name.stringOrNull();
      if (!s) continue;
      if (*s == "UIInterfaceOrientationPortrait") result.push_back(1);
      else if (*s == "UIInterfaceOrientationPortraitUpsideDown") result.push_back(2);
      else if (*s == "UIInterfaceOrientationLandscapeLeft") result.push_back(4);
      else if (*s == "UIInterfaceOrientationLandscapeRight") result.push_back(3);
    }
  }
  // An absent, malformed or wholly unknown list means portrait only, so the result is never empty.
  if (result.empty()) result.push_back(1);
  return result;
}

void VYRViewController::printVersion() { logLine("Veyra native platform version %@ is starting.", {format("%d.%d.%d", {3, 9, 2})}); }

void VYRViewController::printMultitaskingInfo() {
  // The device may give no answer at all, which is logged as NO.
  auto multitasking = os().device().multitaskingSupported();
  bool device = multitasking && *multitasking;
  logLine("Multi-tasking -> Device: %@, App: %@", {device ? "YES" : "NO", appExitsOnSuspend() ? "NO" : "YES"});
}

bool VYRViewController::appExitsOnSuspend() {
  const Value* exits = os().bundle().objectForInfoDictionaryKey("UIApplicationExitsOnSuspend");
  // The entry may be a string or a boolean in the list, and both forms are read.
  return exits && (exits->isString() ? textBoolValue(exits->asString()) : exits->asBool());
}

void VYRViewController::printPlatformVersionWarning() {
  if (!platform::systemVersionAtLeast(os().device(), "6.0"))
    logLine("CRITICAL: For Veyra 3.5.0 and above, you will need to upgrade to at least iOS 6.0 or greater. Your current version of iOS is %@.",
            {os().device().systemVersion()});
}

void VYRViewController::loadSettings() {
  VYRConfigParser delegate;
  auto path = os().bundle().pathForResource("config", "xml");
  // A missing file stops the app, while a file that cannot be parsed lets start-up go on with the
  // reduced configuration below.
  if (!path) platform::fatalAssertion("ERROR: config.xml does not exist. Please run veyra-ios/bin/veyra_plist_to_config_xml path/to/project.");
  if (!delegate.parseFile(*path)) {
    // No configuration is taken over; start-up then shows the missing start page.
    // Nothing is taken over: no services, and only the reader's built-in origins, so a page
    // shown now can reach no network. The start page counts as missing (see appUrl).
    logLine("Failed to initialize XML parser.");
    configurationMissing_ = true;
    whitelist = std::make_shared<const VYRWhitelist>(delegate.whitelistHosts);
    confineFileUrls();
    wwwFolderName = "www";
    startPage = "index.html";
    return;
  }
  // Replaces the whole map, so names added earlier by registerPluginWithPluginName are lost if the
  // settings are loaded again.
  pluginsMap = delegate.pluginsDict;
  startupPluginNames = delegate.startupPluginNames;
  if (const auto& server = os().developmentServer()) {
    delegate.startPage = server->absoluteString();
    delegate.whitelistHosts.push_back(server->scheme() + "://" + server->host().value_or("") +
                                      (server->port() ? ":" + std::to_string(*server->port()) : "") + "/*");
    logLine("Development: the start page is %@ (a dev server), which the whitelist allows for this run only.",
            {delegate.startPage.value()});
  }
  whitelist = std::make_shared<const VYRWhitelist>(delegate.whitelistHosts);
  confineFileUrls();
  // The reader's names are unique: into settings still empty they are appended, not looked up
  // one by one, which made a large file's start-up quadratic.
  bool fresh = settings.empty();
  // On a repeated load the settings are no longer empty, so each name goes through set, which must
  // look for an existing entry instead of appending a duplicate.
  for (const auto& [name, value] : delegate.settings)
    if (fresh) settings.appendUnchecked(name, Value(value));
    else settings.set(name, Value(value));
  wwwFolderName = "www";
  startPage = delegate.startPage.value_or("index.html");
}

// Both ways through loadSettings call this, because refusesFile refuses nothing while
// fileConfinement is null.
void VYRViewController::confineFileUrls() {
  const auto& unsafe = os().unsafeAllowedFolders();
  fileConfinement =
      std::make_shared<const AppFileConfinement>(AppFileConfinement::ofApp(os().bundle(), os().homeFolders(), unsafe));
  for (const auto& folder : unsafe)
    logLine("WARNING: for development only, the pages' file URLs may also reach %@ (unsafe: a page reads all it holds).",
            {folder.string()});
}

// After purgeViewOnMemoryWarning has dropped the view, the next call makes a new, empty one; the
// web view is put into it by createTandleView, not here.
std::shared_ptr<platform::View> VYRViewController::view() {
  if (!view_) view_ = os().application().createView(os().device().screenBounds());
  return view_;
}

void VYRViewController::setNeedsStatusBarAppearanceUpdate() { os().application().statusBar().setNeedsAppearanceUpdate(); }

// The order of the steps matters: storage is restored before the web view exists, the service list
// is handed over once web storage has added its name, and the page is requested when everything it
// may call is in place.
void VYRViewController::viewDidLoad() {
  platform::assertMainThread();
  const Value* backup = settingForKey("BackupWebStorage");
  std::string backupType = backup && backup->isString() ? backup->asString() : "cloud";
  // Written back so that later readers find the type in force, including the default "cloud" used
  // when the setting is absent or not a string.
  setSetting(Value(backupType), "BackupWebStorage");
  // Before the web view, and with it the engine's data manager, exists: the engine never has
  // the files open while they are fixed up or restored.
  bool webStorage = platform::systemVersionAtLeast(os().device(), "5.1");
  // Carries the restore's result over to startWebStorage, which needs a web view. It stays empty
  // on systems before 5.1 and for any type but "local" and "cloud", and then no storage service is
  // made here.
  std::optional<WebStorageLaunch> launch;
  if (webStorage) {
    VYRLocalStorage::__fixupDatabaseLocationsWithBackupType(backupType);
    if (backupType == "local" || backupType == "cloud") launch = VYRLocalStorage::restoreAtLaunch(backupType == "cloud");
  }

  // From here until viewDidUnload, a memory warning leaves the view alone.
  viewShown_ = true;
  os().application().statusBar().setAppearance(weak_from_this());
  // A web view set beforehand is kept, and is then connected and configured like one made here.
  if (!webView) createTandleView();
  connectWebView();
  configureWebView();
  if (launch) startWebStorage(std::move(*launch));
  handPageTheServices();
  startStartupPlugins();
  // Registered by class name only, which puts it in pluginObjects but adds nothing to pluginsMap,
  // so this call does not list it among the services handed to the page.
  registerPluginWithClassName(std::make_shared<VYRHandleOpenURL>(webView), "VYRHandleOpenURL");

  requestStartPage(appUrl());
}

void VYRViewController::startWebStorage(WebStorageLaunch launch) {
  // No engine here keeps web data in backed-up storage on its own, so the service serves
  // "cloud" as well as "local".
  auto storage = std::make_shared<VYRLocalStorage>(webView);
  // Must precede the registration, which runs pluginInitialize at once.
  storage->setLaunch(std::move(launch));
  registerPluginWithClassName(storage, "VYRLocalStorage");
  // The page's script tells the service of its deletions under the service's feature name,
  // which config.xml need not declare for a service the host makes itself.
  pluginsMap.try_emplace("localstorage", "VYRLocalStorage");
}

void VYRViewController::connectWebView() {
  _webViewDelegate = VYRWebViewDelegate::initWithDelegate(weak_from_this(), webView);
  webView->setDelegate(_webViewDelegate);
  // The page's fourth signal: a script message carrying the batch, taken like an exec
  // request's "cmds".
  std::weak_ptr<VYRCommandQueue> queue = _commandQueue;
  // The handler holds the queue weakly, so the web view does not keep it alive; a batch arriving
  // after the queue is gone is dropped.
  webView->setScriptMessageHandler([queue](std::string batch) {
    if (auto q = queue.lock()) {
      q->enqueueCommandBatch(std::move(batch));
      q->executePending();
    }
  });
  VYRURLProtocol::registerViewController(shared_from_this());
}

void VYRViewController::configureWebView() {
  webView->setScalesPageToFit(settingIsTrue(settingForKey("EnableViewportScale"), false));

  const Value* disallowOverscroll = settingForKey("DisallowOverscroll");
  const Value* bounce = settingForKey("UIWebViewBounce");
  // DisallowOverscroll decides alone whenever it is present, and UIWebViewBounce counts only
  // without it. With both set to false, bouncing stays on; with only UIWebViewBounce false, it is
  // turned off.
  bool bouncingRefused = disallowOverscroll ? settingIsTrue(disallowOverscroll, false) : (bounce && !settingIsTrue(bounce, false));
  if (bouncingRefused) {
    // Where the web view offers no scroll view of its own, the setting goes to each scroll view
    // among its subviews.
    if (auto* scroll = webView->scrollView()) scroll->setBounces(false);
    else
      for (auto* subview : webView->subviewScrollViews()) subview->setBounces(false);
  }
  const Value* deceleration = settingForKey("UIWebViewDecelerationSpeed");
  // Only the exact string "fast" keeps the web view's own deceleration; an absent setting or any
  // other value selects the normal rate.
  if (!(deceleration && deceleration->isString() && deceleration->asString() == "fast"))
    if (auto* scroll = webView->scrollView()) scroll->setDecelerationRate(platform::kScrollDecelerationRateNormal);

  webView->applyPreferences(webViewPreferencesFrom(settings, os().device()));
}

void VYRViewController::startStartupPlugins() {
  if (!startupPluginNames.empty()) {
    VYRTimer::start("TotalPluginStartup");
    for (const auto& name : startupPluginNames) {
      VYRTimer::start(name);
      // Called for its effect: the new instance stays in pluginObjects, so the result can be
      // ignored. A name that is not declared, or whose class does not exist, yields null and the
      // loop goes on.
      getCommandInstance(name);
      VYRTimer::stop(name);
    }
    VYRTimer::stop("TotalPluginStartup");
  }
}

void VYRViewController::createTandleView() {
  auto container = view();
  webView = newVeyraViewWithFrame(container->bounds());
  webView->setAutoresizingMask(platform::kAutoresizingFlexibleWidthHeight);
  container->addSubview(webView);
  // Puts the web view beneath whatever subviews the container already has, so that they stay
  // visible.
  container->sendSubviewToBack(webView.get());
}

std::shared_ptr<platform::WebView> VYRViewController::newVeyraViewWithFrame(platform::Rect frame) {
  return os().application().createWebView(frame);
}

// Lookups use the lower-case name, so entries put into settings directly must have lower-case keys
// to be found. The result is null for an absent setting.
const Value* VYRViewController::settingForKey(const std::string& name) const { return settings.find(toLower(name)); }

void VYRViewController::setSetting(Value value, const std::string& name) { settings.set(toLower(name), std::move(value)); }

// Computed on the first call and then kept, so later changes to baseUserAgent or to the two
// settings have no effect. The base is baseUserAgent if set, else a string OverrideUserAgent, else
// the platform's own.
std::string VYRViewController::userAgent() {
  if (_userAgent) return *_userAgent;
  std::string base;
  const Value* override_ = settingForKey("OverrideUserAgent");
  if (baseUserAgent) base = *baseUserAgent;
  else if (override_ && override_->isString()) base = override_->asString();
  else base = VYRUserAgentUtil::originalUserAgent();
  const Value* append = settingForKey("AppendUserAgent");
  // With base "Base/1.0" and AppendUserAgent "Shop/2" the result is "Base/1.0 Shop/2". Without the
  // setting the container's identity is added, for example "Base/1.0 (4096)", which makes
  // containers alive at the same time differ.
  if (append && append->isString()) _userAgent = format("%@ %@", {base, append->asString()});
  else _userAgent = format("%@ (%lld)", {base, static_cast<long long>(identity())});
  return *_userAgent;
}

std::shared_ptr<VYRCommandDelegate> VYRViewController::commandDelegate() const { return _commandDelegate; }

// The controller and the command delegate are set before pluginInitialize so that the service can
// use them there. It is also stored first, so a lookup of its class made during initialisation
// finds this instance instead of creating another.
void VYRViewController::registerPluginWithClassName(const std::shared_ptr<VYRPlugin>& plugin, const std::string& className) {
  plugin->setViewController(weak_from_this());
  plugin->setCommandDelegate(_commandDelegate);
  pluginObjects[className] = plugin;
  plugin->pluginInitialize();
}

void VYRViewController::registerPluginWithPluginName(const std::shared_ptr<VYRPlugin>& plugin, const std::string& pluginName) {
  plugin->setViewController(weak_from_this());
  plugin->setCommandDelegate(_commandDelegate);
  std::string className = plugin->className();
  pluginObjects[className] = plugin;
  // The key is lower case because getCommandInstance lowers the name it is asked for.
  pluginsMap[toLower(pluginName)] = className;
  plugin->pluginInitialize();
  // The page's list is rebuilt because the map has just gained a name. Before there is a web view
  // nothing is needed, as viewDidLoad hands the list over later.
  if (webView) handPageTheServices();
}

// Sends the map's keys, not the class names, in the map's sorted order: "camera" and
// "localstorage" become ["camera","localstorage"].
void VYRViewController::handPageTheServices() {
  Array names;
  for (const auto& [name, className] : pluginsMap) names.emplace_back(name);
  // If encoding fails, an empty array stands in, so the script below remains well formed.
  std::string list = encodeJson(Value(std::move(names))).value_or("[]");
  webView->setStartScript("window.__veyraStartUp = Object.freeze({ services: Object.freeze(" + list + ") });");
}

// Creates a service on first use and returns null for a name that is not in pluginsMap or a class
// the registry cannot make. A failed creation is not remembered, so the next call tries again.
std::shared_ptr<VYRPlugin> VYRViewController::getCommandInstance(const std::string& pluginName) {
  platform::assertMainThread();
  auto mapped = pluginsMap.find(toLower(pluginName));
  if (mapped == pluginsMap.end()) return nullptr;
  const std::string& className = mapped->second;
  // Instances are kept by class, so two names mapped to the same class share one service.
  if (auto it = pluginObjects.find(className); it != pluginObjects.end()) return it->second;
  auto plugin = VYRServiceRegistry::shared().create(className, webView);
  if (!plugin) {
    logLine("VYRPlugin class %@ (pluginName: %@) does not exist.", {className, boundedForLog(pluginName)});
    return nullptr;
  }
  registerPluginWithClassName(plugin, className);
  return plugin;
}

void VYRViewController::releaseUserAgentLock() { VYRUserAgentUtil::releaseLock(_userAgentLockToken); }

// The page counts in degrees from upright portrait. Portrait and any unknown number give 0.
int VYRViewController::mapIosOrientationToJsOrientation(int orientation) {
  switch (orientation) {
    case 2: return 180;
    case 3: return 90;
    case 4: return -90;
    default: return 0;
  }
}

// The page's own function has the first say: any non-empty answer counts, so it can refuse an
// orientation the information list names or accept one it does not. The list decides only when
// there is no web view or the answer is empty.
bool VYRViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  std::string answer;
  if (webView)
    answer = webView->evaluateScript(format("window.shouldRotateToOrientation && window.shouldRotateToOrientation(%ld);",
                                            {mapIosOrientationToJsOrientation(orientation)}));
  if (!answer.empty()) return textBoolValue(answer);
  return supportsOrientation(orientation);
}

bool VYRViewController::supportsOrientation(int orientation) const {
  return std::find(supportedOrientations.begin(), supportedOrientations.end(), orientation) != supportedOrientations.end();
}

int VYRViewController::supportedInterfaceOrientations() {
  int mask = 0;
  // Sets the bit numbered like the orientation: 1 and 3 allowed give 2 | 8 = 10. Each round may
  // run the page's script, and if the page refuses all four the mask is 0.
  for (int orientation = 1; orientation <= 4; ++orientation)
    if (shouldAutorotateToInterfaceOrientation(orientation)) mask |= 1 << orientation;
  return mask;
}

// The delegate and the handler are cleared before the pointer is dropped because others, such as
// the view it was added to, may keep the web view alive, and it must no longer call back.
// Releasing the lock lets the next waiting container have its turn. Repeated calls do no harm,
// since the token is 0 after the first.
void VYRViewController::detachWebView() {
  if (webView) {
    webView->setDelegate({});
    webView->setScriptMessageHandler({});
  }
  webView.reset();
  releaseUserAgentLock();
}

void VYRViewController::javascriptAlert(const std::string& text) {
  // scriptStringLiteral supplies the quotes, which is why the format has none around the text.
  _commandDelegate->evalJs(format("alert(%@);", {scriptStringLiteral(text)}));
}

std::optional<std::string> VYRViewController::applicationDocumentsDirectory() {
  auto dir = os().homeFolders().documents();
  std::error_code ec;
  // The overload with an error code reports a failed check as "not a directory" instead of
  // throwing, so the caller gets nothing in both cases.
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return dir.string();
}

// Considers only the first scheme of the first URL type; later ones are ignored. A missing or
// empty list at either level, or a first scheme that is not a string, gives nothing.
std::optional<std::string> VYRViewController::appURLScheme() const {
  const Value* types = os().bundle().objectForInfoDictionaryKey("CFBundleURLTypes");
  if (!types || !types->isArray() || types->asArray().empty()) return std::nullopt;
  const Value* schemes = types->asArray().front().get("CFBundleURLSchemes");
  if (!schemes || !schemes->isArray() || schemes->asArray().empty() || !schemes->asArray().front().isString())
    return std::nullopt;
  return schemes->asArray().front().asString();
}

// The name is given without its extension. No such file in the bundle gives nothing.
std::optional<Value> VYRViewController::getBundlePlist(const std::string& name) {
  auto path = os().bundle().pathForResource(name, "plist");
  if (!path) return std::nullopt;
  return readPropertyListFile(*path).asOptional();
}

}  // namespace vyr
