#pragma once
// The WebKitGTK platform: the app in a window on this desktop. `install` needs a display
// (see VirtualDisplay); `run` launches the app through the given application delegate and
// runs the main loop until the app ends.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "base/Expected.h"
#include "platform/Platform.h"
#include "platform/WorkerPool.h"

namespace vyr::gtk {

class GtkRunLoop;
class DevelopmentReloader;
class GtkClock;
class GtkLog;
class GtkDevice;
class GtkApplication;
class GtkUrlLoading;
class GtkPhotoLibrary;
class GtkImageSources;
class GtkScreens;
class GtkAlerts;
class GtkPopovers;
class GeoClueLocationServices;
class SensorProxyHeadingServices;
class IioMotionServices;
class GtkReachabilityServices;
class GtkShareSheet;
class GtkComposers;
class GtkComposeSheets;
class GtkDocumentInteraction;
class GtkContentTypes;
class GtkWebEngine;
class LifecycleTracker;
class DesktopWindow;

struct GtkOptions {
  std::filesystem::path appDir;
  // The app's home folder; by default $XDG_DATA_HOME/veyra/<bundle identifier>.
  std::optional<std::filesystem::path> homeDir;
  int width = 390;
  int height = 844;
  std::optional<std::filesystem::path> logFile;
  bool inspector = false;
  // Written as PNG once the first page has loaded and settled (half a second without bridge
  // traffic, at most five seconds after the load).
  std::optional<std::filesystem::path> screenshot;
  bool exitAfterLoad = false;
  std::optional<double> exitAfterSeconds;
  // The size above was asked for: it wins over the one the user left the window at.
  bool sizeGiven = false;
  // A URL or a file to open, handed to the running instance when there is one.
  std::optional<std::string> open;
  // Runs beside a running instance instead of handing over to it (for development).
  bool newInstance = false;
  // Folders outside the app that file URLs may reach too: for development only, unsafe.
  std::vector<std::filesystem::path> unsafeAllowedFolders;
  // A development run (veyra dev): www/ is watched and the page reloaded on a change; F5 and
  // Ctrl+R reload it too.
  bool development = false;
  // With it, optionally: the dev server whose URL replaces the start page.
  std::optional<Url> developmentServer;
  // WebDriver automation allowed (veyra run --automation): a session drives the app's web view,
  // and the run ends with the session.
  bool automation = false;
};

class GtkPlatform : public platform::Platform {
 public:
  // Fails with the reason when GTK cannot open the display.
  static Expected<std::shared_ptr<GtkPlatform>> install(const GtkOptions& options);
  // Opens the display for GTK; false when it cannot. `install` does it first. Before that, once,
  // settles what the environment gives GIO and the engine (no bus autolaunch, real-time
  // requests): call it before any thread starts.
  [[nodiscard]] static bool initializeToolkit();
  explicit GtkPlatform(const GtkOptions& options);
  ~GtkPlatform() override;

  platform::RunLoop& runLoop() override;
  platform::BackgroundQueue& backgroundQueue() override;
  platform::Clock& clock() override;
  platform::Log& log() override;
  platform::Device& device() override;
  platform::Application& application() override;
  platform::Bundle& bundle() override { return *bundle_; }
  platform::HomeFolders& homeFolders() override { return *home_; }
  platform::UserDefaults& userDefaults() override { return *defaults_; }
  platform::UrlLoading& urlLoading() override;
  platform::PhotoLibrary& photoLibrary() override;
  platform::ImageSources& imageSources() override;
  platform::Screens& screens() override;
  platform::Alerts& alerts() override;
  platform::Popovers& popovers() override;
  platform::LocationServices& locationServices() override;
  platform::HeadingServices& headingServices() override;
  platform::MotionServices& motionServices() override;
  platform::ReachabilityServices& reachabilityServices() override;
  const std::vector<std::filesystem::path>& unsafeAllowedFolders() const override { return options_.unsafeAllowedFolders; }
  const std::optional<Url>& developmentServer() const override { return options_.developmentServer; }
  platform::ShareSheet& shareSheet() override;
  platform::Composers& composers() override;
  platform::ComposeSheets& composeSheets() override;
  platform::DocumentInteraction& documentInteraction() override;
  platform::ContentTypes& contentTypes() override;

  // Launches the app and runs until it ends (window closed, signal, --exit-after...); the
  // exit status of the program.
  int run(platform::ApplicationDelegate& delegate);
  // The steps of `run`, for programs that drive the loop themselves (runUntil): launch, then
  // finish once the loop is done with.
  void launch(platform::ApplicationDelegate& delegate);
  int finish();
  // Ends the app: will-terminate reaches the delegate, then the loop stops.
  void terminate(int status = 0);
  GtkRunLoop& mainLoop() { return *loop_; }
  GtkWebEngine& engine() { return *engine_; }

 private:
  void windowShown(GtkWidget* window);
  void openLaunchTarget(const std::string& target);
  void firstPageLoaded(WebKitWebView* view);
  void startPageFailed(std::function<void()> retry);
  void reloadPage(const std::string& why);
  void takeScreenshot(WebKitWebView* view);
  void afterFirstPage();

  GtkOptions options_;
  std::unique_ptr<GtkRunLoop> loop_;
  std::unique_ptr<DevelopmentReloader> reloader_;
  WebKitWebView* pageView_ = nullptr;  // the app's web view, once its first page has loaded
  std::function<void()> retryStartPage_;  // after the start page failed: asks the host for it again
  std::unique_ptr<GtkClock> clock_;
  std::unique_ptr<platform::WorkerPool> background_;
  std::unique_ptr<GtkLog> log_;
  std::unique_ptr<GtkDevice> device_;
  std::unique_ptr<platform::Bundle> bundle_;
  std::unique_ptr<platform::HomeFolders> home_;
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<GtkUrlLoading> urlLoading_;
  std::unique_ptr<GtkPhotoLibrary> photos_;
  std::unique_ptr<GtkImageSources> imageSources_;
  std::unique_ptr<GtkScreens> screens_;
  std::unique_ptr<GtkAlerts> alerts_;
  std::unique_ptr<GtkPopovers> popovers_;
  std::unique_ptr<GeoClueLocationServices> location_;
  std::unique_ptr<SensorProxyHeadingServices> compass_;
  std::unique_ptr<IioMotionServices> motion_;
  std::unique_ptr<GtkReachabilityServices> network_;
  std::unique_ptr<GtkComposers> composers_;
  std::unique_ptr<GtkShareSheet> shareSheet_;
  std::unique_ptr<GtkComposeSheets> composeSheets_;
  std::unique_ptr<GtkDocumentInteraction> documents_;
  std::unique_ptr<GtkContentTypes> contentTypes_;
  std::unique_ptr<GtkWebEngine> engine_;
  std::unique_ptr<GtkApplication> application_;
  std::unique_ptr<LifecycleTracker> lifecycle_;
  std::unique_ptr<DesktopWindow> window_;
  platform::ApplicationDelegate* delegate_ = nullptr;
  Ref<GMemoryMonitor> memory_;
  SignalScope signals_;  // of the memory monitor, the window and the page's view
  bool terminating_ = false;
  int status_ = 0;
};

}  // namespace vyr::gtk
