/*
 * Builds the desktop services, web engine and window of one app and carries the app from launch to
 * exit status. `install` opens the display and then creates the platform; `run` hands over to a
 * running instance or goes through `launch`, the main loop and `finish`. Callbacks from the
 * application and the engine report the shown window, the first loaded page and a failed start
 * page, and lead to a screenshot, a reload or the end of the run. The ways to end the app meet in
 * `terminate`, whose first call settles the exit status.
 */
#include "backends/gtk/GtkPlatform.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/web/DevelopmentReloader.h"
#include "backends/gtk/window/AppIdentity.h"
#include "backends/gtk/window/DesktopWindow.h"
#include "backends/gtk/web/GtkUrlLoading.h"
#include "backends/gtk/web/GtkWebEngine.h"
#include "backends/gtk/sensors/GeoClueLocation.h"
#include "backends/gtk/window/GtkAlerts.h"
#include "backends/gtk/window/GtkApplication.h"
#include "backends/gtk/sharing/GtkComposers.h"
#include "backends/gtk/sharing/GtkContentTypes.h"
#include "backends/gtk/sensors/GtkDevice.h"
#include "backends/gtk/window/GtkLog.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/sensors/GtkNetworkRoute.h"
#include "backends/gtk/pictures/GtkPhotoLibrary.h"
#include "backends/gtk/pictures/GtkImageSources.h"
#include "backends/gtk/window/GtkScreens.h"
#include "backends/gtk/sharing/GtkDocumentMenus.h"
#include "backends/gtk/sharing/GtkShareSheet.h"
#include "backends/gtk/sensors/IioAccelerometer.h"
#include "backends/gtk/window/LifecycleTracker.h"
#include "backends/gtk/window/PortalFreeGio.h"
#include "backends/gtk/window/RealTimeRequests.h"
#include "backends/gtk/sensors/SensorProxyCompass.h"
#include "backends/gtk/window/SessionBus.h"
#include "platform/Fatal.h"
#include "backends/gtk/window/SingleInstance.h"

namespace vyr::gtk {
namespace {

// The screenshot waits for the first page to settle: no bridge traffic for this long, or at
// most the second figure after the load.
constexpr gint64 kQuietMicroseconds = 500000;
constexpr gint64 kSettleLimitMicroseconds = 5000000;
// The shot can come up to about one interval late: a page whose last bridge traffic is 1.0 s after
// the load is taken at about 1.5 s.
constexpr guint kSettleCheckMs = 100;

// An empty variable counts as unset, and the temporary folder is the last resort. With no
// XDG_DATA_HOME, HOME=/home/u and the name org.example.app, the result is
// /home/u/.local/share/veyra/org.example.app.
std::filesystem::path defaultHome(const std::string& name) {
  std::filesystem::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) data = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) data = std::filesystem::path(home) / ".local" / "share";
  else data = std::filesystem::temp_directory_path();
  return data / "veyra" / name;
}

// The name the app gives itself to desktop services: its home's name, which `install` checked.
std::string appIdentity(const platform::Bundle& bundle) {
  // The constructor's initializer list calls this before its body has checked the name, so a bad
  // name must yield something here; the body then throws.
  auto home = bundle.homeName();
  return home ? home->name : std::string("app");
}

// The version a session reports: the one the app shows, else its build number.
std::string appVersion(const platform::Bundle& bundle) {
  // A value that is no string is passed over like a missing key, and with neither key usable the
  // version is empty.
  for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion"})
    if (const Value* version = bundle.objectForInfoDictionaryKey(key); version && version->isString()) return version->asString();
  return "";
}

// What the process's environment was set to before GTK and the engine started, to be logged
// at launch.
std::vector<std::string>& environmentNotes() {
  // Filled by `initializeToolkit`, before there is a platform to log through, and read by
  // `launch`.
  static std::vector<std::string> notes;
  return notes;
}

}  // namespace

// The environment is settled a single time however often this is called, while the display is
// tried again on each call.
bool GtkPlatform::initializeToolkit() {
  static std::once_flag settled;
  std::call_once(settled, [] {
    // These steps have to come before GTK starts, since they change what it and the engine find in
    // the environment. A step that returns no note leaves nothing to log.
    for (auto note : {runWithoutUnconfiguredSessionBus(), keepRealTimeRequestsFromTheUnansweringPortal()})
      if (note) environmentNotes().push_back(*note);
    useGioWithoutPortals();
  });
  // Unlike gtk_init, this returns false when there is no display instead of ending the process, so
  // `install` can report the reason.
  return gtk_init_check(nullptr, nullptr);
}

Expected<std::shared_ptr<GtkPlatform>> GtkPlatform::install(const GtkOptions& options) {
  // The sandbox's trial runs while the toolkit starts, which takes longer.
  WebProcessSandbox::askEarly();
  if (!initializeToolkit()) return fail("cannot open the display");
  // The identifier names the app's home, which the host empties in part at exit: it must be
  // one folder's name.
  VYR_TRY_ASSIGN(auto home, platform::Bundle(options.appDir).homeName());
  // The constructor throws on a bad home name; the check above has already turned that case into
  // an ordinary failure for the caller.
  auto platform = std::make_shared<GtkPlatform>(options);
  platform::install(platform);
  if (home.derived)
    logLine("No CFBundleIdentifier in the app's Info.plist (%@): the app's home is %@",
            {(platform->bundle().bundlePath() / "Info.plist").string(), platform->homeFolders().home().string()});
  if (home.shortened)
    logLine("The CFBundleIdentifier in the app's Info.plist (%@) is longer than %lu characters: the app's home is %@",
            {(platform->bundle().bundlePath() / "Info.plist").string(), static_cast<unsigned long>(platform::Bundle::kMaxHomeName),
             platform->homeFolders().home().string()});
  return platform;
}

// Members are initialized in the order the header declares them, so the loop, the device, the
// bundle and the composers must stay declared ahead of the services that take them by reference.
// The worker pool gets at least two threads, also where hardware_concurrency() gives 0 because it
// cannot tell. What depends on a valid home name is built in the body, after the check.
GtkPlatform::GtkPlatform(const GtkOptions& options)
    : options_(options),
      loop_(std::make_unique<GtkRunLoop>()),
      clock_(std::make_unique<GtkClock>()),
      background_(std::make_unique<platform::WorkerPool>(std::max(2u, std::thread::hardware_concurrency()))),
      log_(std::make_unique<GtkLog>(options.logFile)),
      device_(std::make_unique<GtkDevice>(platform::Rect{0, 0, static_cast<double>(options.width), static_cast<double>(options.height)})),
      bundle_(std::make_unique<platform::Bundle>(options.appDir)),
      urlLoading_(std::make_unique<GtkUrlLoading>()),
      photos_(std::make_unique<GtkPhotoLibrary>(*loop_)),
      imageSources_(std::make_unique<GtkImageSources>()),
      screens_(std::make_unique<GtkScreens>(*loop_, *device_)),
      alerts_(std::make_unique<GtkAlerts>(*loop_)),
      popovers_(std::make_unique<GtkPopovers>()),
      location_(std::make_unique<GeoClueLocationServices>(appIdentity(*bundle_))),
      compass_(std::make_unique<SensorProxyHeadingServices>()),
      motion_(std::make_unique<IioMotionServices>()),
      network_(std::make_unique<GtkReachabilityServices>()),
      composers_(std::make_unique<GtkComposers>(*loop_)),
      shareSheet_(std::make_unique<GtkShareSheet>(*loop_, *composers_)),
      composeSheets_(std::make_unique<GtkComposeSheets>(*loop_)),
      documents_(std::make_unique<GtkDocumentInteraction>(*loop_)),
      contentTypes_(std::make_unique<GtkContentTypes>()) {
  // `install` reports an identifier that is no folder name; a platform made directly stops.
  auto home = bundle_->homeName();
  if (!home) throw platform::FatalAssertion(home.error(), platform::SourceLocation::current());
  // A home folder given in the options is taken as it is; the identifier then still names the
  // preferences file below.
  home_ = std::make_unique<platform::HomeFolders>(options.homeDir.value_or(defaultHome(home->name)));
  defaults_ = std::make_unique<platform::UserDefaults>(home_->preferences() / (home->name + ".plist"));
  AppIdentity identity = AppIdentity::of(*bundle_);
  // The window's class and the application id are one name, so a desktop file named after it
  // matches the running window.
  g_set_prgname(identity.applicationId.c_str());
  gdk_set_program_class(identity.applicationId.c_str());
  // The identity is moved into the window here, so later code must read it through
  // `window_->identity()`.
  window_ = std::make_unique<DesktopWindow>(std::move(identity), *defaults_);
  SandboxFolders sandbox{{bundle_->bundlePath()}, {home_->home()}};
  // The extra folders join the read-only list, so allowing them grants the page's process no
  // writing there.
  sandbox.readOnly.insert(sandbox.readOnly.end(), options.unsafeAllowedFolders.begin(), options.unsafeAllowedFolders.end());
  engine_ = std::make_unique<GtkWebEngine>(*home_, sandbox, *urlLoading_, options.inspector);
  if (options.automation) {
    // Automation has to be allowed before the next line, which uses the object that `automation()`
    // returns.
    engine_->allowAutomation({window_->identity().displayName, appVersion(*bundle_)});
    engine_->automation()->onSessionEnded = [this] { terminate(); };
  }
  engine_->onFirstPageLoaded = [this](WebKitWebView* view) { firstPageLoaded(view); };
  // Created last because it borrows the engine, the loop and the defaults. Its two callbacks are
  // how this class learns of the window and of a start page that failed.
  application_ = std::make_unique<GtkApplication>(
      *engine_, *loop_, *defaults_, [this](GtkWidget* w) { windowShown(w); },
      [this](std::function<void()> retry) { startPageFailed(std::move(retry)); });
}

// Defaulted here and not in the header, where the members' classes are only declared: unique_ptr
// needs the complete types to delete them. The accessors below are defined here for a like reason,
// as turning a backend class into its platform base needs its definition.
GtkPlatform::~GtkPlatform() = default;

platform::RunLoop& GtkPlatform::runLoop() { return *loop_; }
platform::BackgroundQueue& GtkPlatform::backgroundQueue() { return *background_; }
platform::Clock& GtkPlatform::clock() { return *clock_; }
platform::Log& GtkPlatform::log() { return *log_; }
platform::Device& GtkPlatform::device() { return *device_; }
platform::Application& GtkPlatform::application() { return *application_; }
platform::UrlLoading& GtkPlatform::urlLoading() { return *urlLoading_; }
platform::PhotoLibrary& GtkPlatform::photoLibrary() { return *photos_; }
platform::ImageSources& GtkPlatform::imageSources() { return *imageSources_; }
platform::Screens& GtkPlatform::screens() { return *screens_; }
platform::Alerts& GtkPlatform::alerts() { return *alerts_; }
platform::Popovers& GtkPlatform::popovers() { return *popovers_; }
platform::LocationServices& GtkPlatform::locationServices() { return *location_; }
platform::HeadingServices& GtkPlatform::headingServices() { return *compass_; }
platform::MotionServices& GtkPlatform::motionServices() { return *motion_; }
platform::ReachabilityServices& GtkPlatform::reachabilityServices() { return *network_; }
platform::ShareSheet& GtkPlatform::shareSheet() { return *shareSheet_; }
platform::Composers& GtkPlatform::composers() { return *composers_; }
platform::ComposeSheets& GtkPlatform::composeSheets() { return *composeSheets_; }
platform::DocumentInteraction& GtkPlatform::documentInteraction() { return *documents_; }
platform::ContentTypes& GtkPlatform::contentTypes() { return *contentTypes_; }

// `instance` is a local, so it lives until the loop has ended and `finish` has run; its callbacks
// can therefore arrive during the whole run.
int GtkPlatform::run(platform::ApplicationDelegate& delegate) {
  SingleInstance instance(window_->identity().applicationId, options_.newInstance);
  // The target to open goes along with the claim, so when another process takes over, nothing is
  // launched here and this one returns at once.
  if (instance.claim(options_.open) == SingleInstance::Role::HandedOver) {
    // This process loads no page of its own: a smoke run that waits for one must not pass.
    if (!options_.exitAfterLoad) return 0;
    logLine("--exit-after-load: the app already runs elsewhere, so this launch loaded no page (--new-instance runs beside it).");
    return 1;
  }
  instance.onOpen = [this](const std::string& url) { openLaunchTarget(url); };
  instance.onActivate = [] {
    // There may be no window yet when another launch asks for attention; then nothing is raised.
    if (GtkWindow* window = GtkScreens::appWindow()) gtk_window_present(window);
  };
  launch(delegate);
  loop_->run();
  return finish();
}

// The delegate and the lifecycle tracker are set first, because the handlers connected here and in
// `windowShown` use them without a check. `didFinishLaunching` comes near the end, once signals,
// memory warnings and the development reloader are in place.
void GtkPlatform::launch(platform::ApplicationDelegate& delegate) {
  delegate_ = &delegate;
  lifecycle_ = std::make_unique<LifecycleTracker>(delegate);
  if (options_.logFile && !log_->fileOpen()) logLine("Cannot open the log file %@.", {options_.logFile->string()});
  if (!engine_->sandboxed()) WebProcessSandbox::warnUnconfined(engine_->whyNotSandboxed());

  // GLib calls this from the main loop and not inside the signal handler itself, so it may do
  // ordinary work. The source stays installed, and a second signal ends in the early return of
  // `terminate`.
  auto onSignal = [](gpointer data) -> gboolean {
    static_cast<GtkPlatform*>(data)->terminate();
    return G_SOURCE_CONTINUE;
  };
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, onSignal, this);
  for (const auto& note : environmentNotes()) logLine("%@", {note});
  // The call returns a reference of our own, which is adopted without adding another; `finish`
  // drops it.
  memory_ = Ref<GMemoryMonitor>::adopt(g_memory_monitor_dup_default());
  if (memory_)
    signals_.connect<void(GMemoryMonitor*, GMemoryMonitorWarningLevel)>(memory_.get(), "low-memory-warning",
                                                                        [this](GMemoryMonitor*, GMemoryMonitorWarningLevel) {
                                                                          loop_->enterHost([this] { delegate_->didReceiveMemoryWarning(); });
                                                                        });
  // Seconds become whole milliseconds, with any rest cut off: 2.5 gives 2500. The timer is counted
  // from here, before the app has finished launching, and fires once.
  if (options_.exitAfterSeconds)
    g_timeout_add(
        static_cast<guint>(*options_.exitAfterSeconds * 1000),
        [](gpointer data) -> gboolean {
          static_cast<GtkPlatform*>(data)->terminate();
          return G_SOURCE_REMOVE;
        },
        this);
  if (options_.development) {
    auto www = options_.appDir / "www";
    // The changed path becomes the reason that `reloadPage` logs.
    reloader_ = std::make_unique<DevelopmentReloader>(www, [this](const std::string& path) { reloadPage(path + " changed"); });
    logLine("Development: watching %@; F5 or Ctrl+R reloads the page.", {www.string()});
  }
  const AppIdentity& identity = window_->identity();
  // Two cases are logged: no bundle identifier at all, or one that had to be altered to serve as
  // application id. When both are equal there is nothing to tell.
  if (identity.bundleIdentifier.empty())
    logLine("%@ gives no CFBundleIdentifier (or is not there); the desktop knows the app as %@.",
            {(options_.appDir / "Info.plist").string(), identity.applicationId});
  else if (identity.applicationId != identity.bundleIdentifier)
    logLine("The bundle identifier %@ is no valid application id; the desktop knows the app as %@.",
            {identity.bundleIdentifier, identity.applicationId});
  delegate.didFinishLaunching();
  // The target is opened only after the delegate has finished launching, so its `openUrl` never
  // comes before `didFinishLaunching`.
  if (options_.open) openLaunchTarget(*options_.open);
}

// Serves both the target of this launch and those that later launches hand over through
// `SingleInstance`.
void GtkPlatform::openLaunchTarget(const std::string& target) {
  // A file named on the command line becomes its file URL, as a desktop hands files over.
  auto file = Ref<GFile>::adopt(g_file_new_for_commandline_arg(target.c_str()));
  // The string belongs to the caller, so it is freed below, after the parse has read it.
  gchar* uri = g_file_get_uri(file.get());
  auto url = Url::parse(uri ? uri : target);
  g_free(uri);
  if (!url) {
    logLine("Cannot open %@: not a URL.", {target});
    return;
  }
  if (GtkWindow* window = GtkScreens::appWindow()) gtk_window_present(window);
  // The URL is captured by value, so the closure does not depend on this call's locals.
  loop_->enterHost([this, url] { delegate_->openUrl(url); });
}

// Meant to run after the loop. The tracker is missing if `launch` never ran. After `terminate`
// this is the tracker's second call to end; a program that drove the loop itself and just stopped
// makes its first here.
int GtkPlatform::finish() {
  if (lifecycle_) lifecycle_->terminate();
  window_->saveSize();
  // The handlers go before the memory monitor is released, as one of them is connected to it.
  signals_.disconnectAll();
  memory_.reset();
  return status_;
}

// The first call wins: if closing the window gives status 0, a later `terminate(1)` changes
// nothing. The flag is set before host code is entered, so a delegate that ends the app again
// while being told of the end returns at once. The loop is told to quit only after the delegate
// has heard.
void GtkPlatform::terminate(int status) {
  if (terminating_) return;
  terminating_ = true;
  status_ = status;
  loop_->enterHost([this] {
    if (lifecycle_) lifecycle_->terminate();
    loop_->quit();
  });
}

// Runs when the application shows its window, and connects the events that drive the lifecycle and
// the end of the app. The window is registered first, so that `GtkScreens::appWindow()` finds it
// from then on.
void GtkPlatform::windowShown(GtkWidget* window) {
  GtkScreens::setAppWindow(window);
  if (options_.development)
    signals_.connect<gboolean(GtkWidget*, GdkEventKey*)>(window, "key-press-event", [this](GtkWidget*, GdkEventKey* key) -> gboolean {
      bool control = key->state & GDK_CONTROL_MASK;
      // Both r and R are accepted because Shift or Caps Lock changes the key value. FALSE passes
      // other keys on to the page; TRUE below keeps the reload keys from it.
      if (key->keyval != GDK_KEY_F5 && !(control && (key->keyval == GDK_KEY_r || key->keyval == GDK_KEY_R))) return FALSE;
      reloadPage(key->keyval == GDK_KEY_F5 ? "F5" : "Ctrl+R");
      return TRUE;
    });
  // The stored size and the one from the options are weighed by `openingSize`; `sizeGiven` tells
  // it whether the user asked for the latter.
  window_->dress(GTK_WINDOW(window), openingSize(*defaults_, {options_.width, options_.height, false}, options_.sizeGiven));
  for (bool focused : {true, false})
    signals_.connect<gboolean(GtkWidget*, GdkEvent*)>(window, focused ? "focus-in-event" : "focus-out-event",
                                                      [this, focused](GtkWidget*, GdkEvent*) -> gboolean {
                                                        loop_->enterHost([this, focused] { lifecycle_->focusChanged(focused); });
                                                        // FALSE lets GTK's own focus handling go on.
                                                        return FALSE;
                                                      });
  signals_.connect<gboolean(GtkWidget*, GdkEventWindowState*)>(window, "window-state-event", [this](GtkWidget*, GdkEventWindowState* event) -> gboolean {
    // The event also reports other changes, such as maximizing. Without this test on the changed
    // bits, each of them would be passed on as a change of the iconified state.
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
      bool iconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
      loop_->enterHost([this, iconified] { lifecycle_->iconifiedChanged(iconified); });
    }
    return FALSE;
  });
  signals_.connect<gboolean(GtkWidget*, GdkEvent*)>(window, "delete-event", [this](GtkWidget*, GdkEvent*) -> gboolean {
    terminate();
    // TRUE stops GTK from destroying the window by default. The app ends through the loop instead,
    // and the window is still there when `finish` saves its size.
    return TRUE;
  });
}

// The title is read once by hand, because the notification connected below reports only changes
// from now on. A null title is passed on as no title.
void GtkPlatform::firstPageLoaded(WebKitWebView* view) {
  pageView_ = view;
  window_->pageTitleChanged(webkit_web_view_get_title(view) ? std::optional<std::string>(webkit_web_view_get_title(view))
                                                              : std::nullopt);
  signals_.connect<void(WebKitWebView*, GParamSpec*)>(view, "notify::title", [this](WebKitWebView* v, GParamSpec*) {
    const char* title = webkit_web_view_get_title(v);
    window_->pageTitleChanged(title ? std::optional<std::string>(title) : std::nullopt);
  });
  // The page's window.close() ends the app as closing its window does.
  signals_.connect<void(WebKitWebView*)>(view, "close", [this](WebKitWebView*) { terminate(); });
  if (!options_.screenshot) {
    afterFirstPage();
    return;
  }
  // State of the repeating check, owned by its timer. The view is held by a reference so that it
  // outlives the wait, and `Held::free` releases the whole when the timer is removed.
  struct Settle {
    GtkPlatform* platform;
    Ref<WebKitWebView> view;
    gint64 loadedAt;
  };
  using Held = Boxed<Settle>;
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kSettleCheckMs,
      [](gpointer data) -> gboolean {
        Settle& settle = Held::of(data);
        gint64 now = g_get_monotonic_time();
        // Both times must come from the monotonic clock to be comparable. If the page loads at
        // 10.0 s and the last bridge traffic is at 11.2 s, the shot is due at 11.7 s; if traffic
        // never pauses, the limit makes it due at 15.0 s.
        bool quiet = now - settle.platform->loop_->lastHostWork() >= kQuietMicroseconds;
        if (!quiet && now - settle.loadedAt < kSettleLimitMicroseconds) return G_SOURCE_CONTINUE;
        settle.platform->takeScreenshot(settle.view.get());
        return G_SOURCE_REMOVE;
      },
      Held::make(Settle{this, Ref<WebKitWebView>::share(view), g_get_monotonic_time()}), &Held::free);
}

// The snapshot arrives asynchronously, so the steps that follow the first page are started from
// the callback and not after this call. Only the visible part of the page is taken.
void GtkPlatform::takeScreenshot(WebKitWebView* view) {
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<GtkPlatform*>(data);
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        const std::string path = self->options_.screenshot->string();
        // Two failures share the other branch: no surface, where WebKit's error gives the reason,
        // and a surface that could not be written, where `error` is null and the fixed text stands
        // in.
        if (surface && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS) {
          logLine("Screenshot written to %@", {path});
        } else {
          logLine("Cannot write the screenshot %@: %@", {path, error ? error->message : "PNG error"});
          // Kept in the member so that `afterFirstPage` passes it on as the exit status.
          self->status_ = 1;
        }
        if (surface) cairo_surface_destroy(surface);
        if (error) g_error_free(error);
        // Reached after success and failure alike, so a run with --exit-after-load ends even
        // without a picture.
        self->afterFirstPage();
      },
      this);
}

// A run that was to end after the first page ends now, unsuccessful: no page of the app's own
// will load. Posted, as this may come while the app launches, before the loop runs.
void GtkPlatform::startPageFailed(std::function<void()> retry) {
  // Kept also when the run goes on, since `reloadPage` uses it to ask for the start page again.
  retryStartPage_ = std::move(retry);
  if (!options_.exitAfterLoad) return;
  logLine("The start page failed; the run ends (--exit-after-load).");
  loop_->post([this] { terminate(1); });
}

// Called for a changed file and for the reload keys; `why` goes to the log only.
void GtkPlatform::reloadPage(const std::string& why) {
  // Reloading the page that says the start page failed would show that page again; the retry
  // also serves a change that comes before that page has finished loading.
  if (auto retry = std::exchange(retryStartPage_, nullptr)) {
    // The exchange has emptied the member before the retry runs, so a retry that fails again can
    // store a new one, and after a success the next reload takes the ordinary way below.
    logLine("Development: %@; reloading the page.", {why});
    loop_->enterHost(retry);
    return;
  }
  // No page has finished loading and none has failed, so there is nothing to reload yet.
  if (!pageView_) return;
  logLine("Development: %@; reloading the page.", {why});
  webkit_web_view_reload(pageView_);
}

// Passes the stored status on rather than the default 0, which would hide a failed screenshot.
void GtkPlatform::afterFirstPage() {
  if (options_.exitAfterLoad) terminate(status_);
}

}  // namespace vyr::gtk
