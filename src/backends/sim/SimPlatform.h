#pragma once
// The headless simulated platform: deterministic time and main queue, real worker threads,
// real files for the bundle, home folders and user defaults, and scriptable stand-ins for what
// this machine cannot have (the page of a web view, other apps, the device's facts).
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backends/sim/SimAlerts.h"
#include "backends/sim/SimComposers.h"
#include "backends/sim/SimContentTypes.h"
#include "backends/sim/SimDocumentInteraction.h"
#include "backends/sim/SimFiles.h"
#include "backends/sim/SimHeading.h"
#include "backends/sim/SimImageSources.h"
#include "backends/sim/SimLocation.h"
#include "backends/sim/SimMotion.h"
#include "backends/sim/SimPhotoLibrary.h"
#include "backends/sim/SimReachability.h"
#include "backends/sim/SimRunLoop.h"
#include "backends/sim/SimScreens.h"
#include "backends/sim/SimShareSheet.h"
#include "backends/sim/SimStatusBar.h"
#include "backends/sim/SimUrlLoading.h"
#include "backends/sim/SimViews.h"
#include "platform/Platform.h"

namespace vyr::sim {

struct SimDeviceFacts {
  std::string model = "iPhone";
  std::string machine = "iPhone8,1";
  std::string systemVersion = "9.3";
  std::string manufacturer = "Apple";
  std::string platformName = "iOS";
  platform::InterfaceIdiom idiom = platform::InterfaceIdiom::Phone;
  platform::Rect screen{0, 0, 375, 667};
  std::optional<bool> multitasking = true;
  std::string locale = "en_US";
  std::string baseUserAgent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 9_3 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13E230";
};

struct SimOptions {
  // The app folder (config.xml, www/, Info.plist); none gives an empty scratch bundle.
  std::optional<std::filesystem::path> appDir;
  // The app's home folder; none gives a scratch folder removed with the platform.
  std::optional<std::filesystem::path> homeDir;
  SimDeviceFacts device;
  int backgroundThreads = 4;
  // Also print every log line to standard error.
  bool echoLog = false;
  // Folders outside the app that file URLs may reach too (development only).
  std::vector<std::filesystem::path> unsafeAllowedFolders;
  std::optional<Url> developmentServer;
};

class SimLog : public platform::Log {
 public:
  explicit SimLog(bool echo) : echo_(echo) {}
  void write(std::string_view line) override;
  std::vector<std::string> lines() const;
  void clear();

 private:
  bool echo_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class SimDevice : public platform::Device {
 public:
  explicit SimDevice(SimDeviceFacts initial) : facts(std::move(initial)) {}
  std::string model() const override { return facts.model; }
  std::string machine() const override { return facts.machine; }
  std::string systemVersion() const override { return facts.systemVersion; }
  std::string manufacturer() const override { return facts.manufacturer; }
  std::string platformName() const override { return facts.platformName; }
  platform::InterfaceIdiom interfaceIdiom() const override { return facts.idiom; }
  platform::Rect screenBounds() const override { return facts.screen; }
  std::optional<bool> multitaskingSupported() const override { return facts.multitasking; }
  std::string localeIdentifier() const override { return facts.locale; }
  SimDeviceFacts facts;
};

class SimApplication : public platform::Application {
 public:
  explicit SimApplication(const SimDeviceFacts& device) : bar([this] { return device_.screen; }), device_(device) {}
  void setCookieAcceptPolicy(int policy) override { cookiePolicy = policy; }
  void setSharedUrlCache(const platform::UrlCacheSettings& cache) override { urlCache = cache; }
  platform::UrlCacheSettings sharedUrlCache() const override { return urlCache.value_or(platform::UrlCacheSettings{}); }
  void removeAllCachedResponses() override { ++cacheClears; }
  std::shared_ptr<platform::Window> createWindow(platform::Rect frame) override;
  std::shared_ptr<platform::View> createView(platform::Rect frame) override;
  std::shared_ptr<platform::WebView> createWebView(platform::Rect frame) override;
  std::shared_ptr<platform::LaunchCover> coverView(const std::shared_ptr<platform::View>& view,
                                                   std::function<void()> boundsChanged) override;
  int statusBarOrientation() const override { return orientation; }
  platform::StatusBar& statusBar() override { return bar; }
  // The user taps the status bar: the web views' own scroll views may scroll to the top.
  void tapStatusBar();
  bool canOpenUrl(const Url& url) override;
  bool openUrl(const Url& url) override;
  // "app-settings:" from system version 8.0 on.
  std::optional<Url> settingsUrl() const override;
  bool canHandleRequest(const platform::UrlRequest& request) override;
  void setNetworkActivityIndicatorVisible(bool visible) override { networkActivityIndicatorVisible = visible; }
  void startPageFailed(const std::string& why, std::function<void()> retry) override {
    startPageFailures.push_back(why);
    startPageRetry = std::move(retry);
  }
  std::optional<std::string> pasteboardString() const override { return pasteboard; }
  void setPasteboardValue(const std::string& text, const std::string& type) override;

  std::optional<int> cookiePolicy;
  std::optional<platform::UrlCacheSettings> urlCache;
  int cacheClears = 0;
  bool networkActivityIndicatorVisible = false;
  std::vector<std::string> startPageFailures;
  std::function<void()> startPageRetry;  // the last failure's
  std::optional<std::string> pasteboard;
  std::vector<std::pair<std::string, std::string>> pasteboardWrites;  // text, type
  // Schemes (lower case) that some "other app" on the device opens, and the URLs opened there
  // (the settings URL among them).
  std::set<std::string> otherAppSchemes;
  std::vector<std::string> openedInOtherApps;
  // Schemes whose app is there but fails to open (it does not start).
  std::set<std::string> failingSchemes;
  // Schemes the URL loading system handles itself (lower case); tests may add or remove some.
  std::set<std::string> loadableSchemes{"http", "https", "file", "data", "about", "ftp"};
  std::vector<std::shared_ptr<SimWindow>> windows;
  std::vector<std::weak_ptr<SimWebView>> webViews;
  int webViewsCreated = 0;
  std::vector<std::weak_ptr<SimView>> views;
  int orientation = platform::kInterfaceOrientationPortrait;
  SimStatusBar bar;

 private:
  const SimDeviceFacts& device_;
};

class SimPlatform : public platform::Platform {
 public:
  explicit SimPlatform(SimOptions options = {});
  ~SimPlatform() override;
  // Creates a simulated platform and installs it for the process.
  static std::shared_ptr<SimPlatform> install(SimOptions options = {});

  platform::RunLoop& runLoop() override { return runLoop_; }
  platform::BackgroundQueue& backgroundQueue() override { return background_; }
  platform::Clock& clock() override { return clock_; }
  platform::Log& log() override { return log_; }
  platform::Device& device() override { return device_; }
  platform::Application& application() override { return application_; }
  platform::Bundle& bundle() override { return *bundle_; }
  platform::HomeFolders& homeFolders() override { return *home_; }
  const std::vector<std::filesystem::path>& unsafeAllowedFolders() const override { return unsafeAllowedFolders_; }
  const std::optional<Url>& developmentServer() const override { return developmentServer_; }
  platform::UserDefaults& userDefaults() override { return *defaults_; }
  platform::FileSystem& fileSystem() override { return files_; }
  platform::UrlLoading& urlLoading() override { return urlLoading_; }
  platform::PhotoLibrary& photoLibrary() override { return photos_; }
  platform::ImageSources& imageSources() override { return sources_; }
  platform::Screens& screens() override { return display_; }
  platform::Alerts& alerts() override { return dialogs_; }
  platform::Popovers& popovers() override { return display_; }
  platform::LocationServices& locationServices() override { return gps_; }
  platform::HeadingServices& headingServices() override { return compass_; }
  platform::MotionServices& motionServices() override { return motion_; }
  platform::ReachabilityServices& reachabilityServices() override { return network_; }
  platform::ShareSheet& shareSheet() override { return shareSheet_; }
  platform::Composers& composers() override { return composers_; }
  platform::ComposeSheets& composeSheets() override { return composeSheets_; }
  platform::DocumentInteraction& documentInteraction() override { return documents_; }
  platform::ContentTypes& contentTypes() override { return contentTypes_; }

  SimRunLoop& loop() { return runLoop_; }
  SimClock& simClock() { return clock_; }
  platform::WorkerPool& background() { return background_; }
  SimDevice& simDevice() { return device_; }
  SimApplication& app() { return application_; }
  SimUrlLoading& loading() { return urlLoading_; }
  SimPhotoLibrary& photos() { return photos_; }
  SimImageSources& sources() { return sources_; }
  SimScreens& display() { return display_; }
  SimAlerts& dialogs() { return dialogs_; }
  SimLocationServices& gps() { return gps_; }
  SimHeadingServices& compass() { return compass_; }
  SimMotionServices& motion() { return motion_; }
  SimReachabilityServices& network() { return network_; }
  SimShareSheet& sheet() { return shareSheet_; }
  SimComposers& composer() { return composers_; }
  SimComposeSheets& social() { return composeSheets_; }
  SimDocumentInteraction& documents() { return documents_; }
  SimFiles& files() { return files_; }
  std::vector<std::string> logLines() const { return log_.lines(); }
  void clearLog() { log_.clear(); }
  // The most recently created web view that is still alive, or nullptr.
  std::shared_ptr<SimWebView> lastWebView() const;
  // The device turns to the interface orientation: the screen's sides swap between portrait
  // and landscape, the views that filled the screen fill it again, the screens shown hear of it.
  void turnDevice(int orientation);
  // Re-reads the user defaults from their file, as a new launch of the app would.
  void relaunchUserDefaults();

 private:
  std::filesystem::path scratch_;
  SimClock clock_;
  platform::WorkerPool background_;
  SimRunLoop runLoop_;
  SimLog log_;
  SimDevice device_;
  SimApplication application_;
  SimUrlLoading urlLoading_;
  SimPhotoLibrary photos_;
  SimImageSources sources_;
  SimScreens display_;
  SimAlerts dialogs_;
  SimLocationServices gps_;
  SimHeadingServices compass_;
  SimMotionServices motion_{runLoop_};
  SimReachabilityServices network_;
  SimShareSheet shareSheet_;
  SimComposers composers_;
  SimComposeSheets composeSheets_;
  SimDocumentInteraction documents_;
  SimContentTypes contentTypes_;
  SimFiles files_;
  std::unique_ptr<platform::Bundle> bundle_;
  std::unique_ptr<platform::HomeFolders> home_;
  std::vector<std::filesystem::path> unsafeAllowedFolders_;
  std::optional<Url> developmentServer_;
  std::unique_ptr<platform::UserDefaults> defaults_;
};

}  // namespace vyr::sim
