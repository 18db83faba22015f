/*
 * Runs a test's app in the real host and drives its page. A story writes an app folder under the
 * scratch folder, then launch builds a platform whose log is recorded, registers the services and
 * hands the application events to the main loop. Waits, clicks and alert answers all work by
 * running that loop or by evaluating scripts in the page, so they need a started host. logLines
 * reads the recorder through a file-level pointer that lives as long as the platform, and finish
 * takes the session down.
 */
#include "tests/e2e/E2eFixture.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "app/AppTemplate.h"
#include "app/BuiltInServices.h"
#include "backends/gtk/web/GtkWebView.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"

namespace vyr::e2e {
namespace {

std::filesystem::path gScratch;

// Keeps every log line, as well as writing it where the platform does.
class RecordingLog : public platform::Log {
 public:
  explicit RecordingLog(platform::Log& inner) : inner_(inner) {}
  void write(std::string_view line) override {
    {
      // The lock covers only the append: the inner log is called after it is released, so a slow
      // write there holds up no reader.
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    }
    inner_.write(line);
  }
  // Returns a copy made under the lock, so a caller can search it while more lines arrive.
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  platform::Log& inner_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace

void setScratch(const std::filesystem::path& scratch) { gScratch = scratch; }
const std::filesystem::path& scratch() { return gScratch; }

std::filesystem::path installTestSchemeHandlers() {
  namespace fs = std::filesystem;
  // The script appends its first argument, the URL, as one line, so the file does not exist until
  // a first URL is handled.
  fs::path handled = scratch() / "handled.txt";
  fs::path program = scratch() / "test-handler.sh";
  std::ofstream(program) << "#!/bin/sh\necho \"$1\" >> '" << handled.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  // Both XDG variables must be set before this call, since a path cannot be built from a null
  // pointer; the test program's main sets them.
  fs::path applications = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
  fs::create_directories(applications);
  std::ofstream(applications / "veyra-test-handler.desktop") << "[Desktop Entry]\nType=Application\nName=Veyra test handler\n"
                                                              << "Exec=" << program.string() << " %u\n"
                                                              << "MimeType=x-scheme-handler/veyratest;x-scheme-handler/tel;\n"
                                                              << "NoDisplay=true\n";
  fs::path config = std::getenv("XDG_CONFIG_HOME");
  // Unlike the applications folder, the config folder is not created here and must exist, or the
  // stream writes nothing.
  std::ofstream(config / "mimeapps.list") << "[Default Applications]\n"
                                          << "x-scheme-handler/veyratest=veyra-test-handler.desktop\n"
                                          << "x-scheme-handler/tel=veyra-test-handler.desktop\n";
  return handled;
}

const VYRPlugin::ActionTable& EchoService::actions() const {
  static const ActionTable table = makeActions<EchoService>({{"echo", &EchoService::echo}});
  return table;
}

void EchoService::echo(const VYRInvokedUrlCommand& command) {
  commandDelegate()->sendPluginResult(*VYRPluginResult::initWithStatus(VYRCommandStatus::Ok, command.argumentAtIndex(0)),
                                      command.callbackId());
}

void HostStory::writeApp(const std::string& configBody, const std::string& page) {
  // A parameterized case has a slash in its name, such as LoadsAndThePageSeesItsHash/0, which
  // gives nested folders; create_directories makes both levels. Writing the app again in the same
  // test overwrites its files.
  appDir = scratch() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(appDir / "www");
  writeFile("config.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<widget xmlns="http://www.w3.org/ns/widgets" id="org.veyra.e2e" version="1.0.0">
  <feature name="Device"><param name="ios-package" value="VYRDevice" /></feature>
  <feature name="Console"><param name="ios-package" value="VYRLogger" /></feature>
  <feature name="AppVersion"><param name="ios-package" value="AppVersion" /></feature>
  <feature name="Echo"><param name="ios-package" value="EchoService" /></feature>
)" + configBody + "\n</widget>\n");
  writeFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleIdentifier</key><string>org.veyra.e2e</string>
  <key>CFBundleDisplayName</key><string>E2E</string>
</dict></plist>
)");
  writeFile("www/index.html", page);
  writeFile("www/veyra.js", bridgeScript());
}

// Replaces an existing file. The parent folder must exist: a stream that cannot open drops the
// content without an error.
void HostStory::writeFile(const std::string& relativePath, const std::string& content) {
  std::ofstream(appDir / relativePath, std::ios::binary) << content;
}

namespace {
RecordingLog* gLog = nullptr;

// The platform with its log recorded.
class RecordedPlatform : public gtk::GtkPlatform {
 public:
  // The qualified call fetches the base's log. A plain log() would reach the override here and
  // give the recorder itself as its own inner log.
  explicit RecordedPlatform(const gtk::GtkOptions& options) : GtkPlatform(options), log_(GtkPlatform::log()) { gLog = &log_; }
  ~RecordedPlatform() override { gLog = nullptr; }
  platform::Log& log() override { return log_; }

 private:
  RecordingLog log_;
};
}  // namespace

void HostStory::start() {
  launch();
  ASSERT_TRUE(waitFor("window.veyra !== undefined && document.readyState === 'complete'", 10)) << "the page did not load";
}

void HostStory::launch() {
  gtk::GtkOptions options;
  options.appDir = appDir;
  // A sibling of the app folder, so what the app stores stays out of its own files and apart from
  // other tests.
  options.homeDir = scratch() / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-home");
  options.unsafeAllowedFolders = unsafeAllowedFolders;
  options.width = kWidth;
  options.height = kHeight;
  ASSERT_TRUE(gtk::GtkPlatform::initializeToolkit()) << "no display";
  platform = std::make_shared<RecordedPlatform>(options);
  platform::install(platform);
  registerBuiltInServices();
  VYRServiceRegistry::shared().add<EchoService>("EchoService");
  delegate = std::make_shared<AppDelegate>();
  events = std::make_unique<ApplicationEvents>(delegate);
  // Without a recording the platform gets the events directly; otherwise the recorder is started
  // first and its own events are launched instead.
  if (!recordTo) return platform->launch(*events);
  auto started = SessionRecording::start(*recordTo, platform, *events);
  ASSERT_TRUE(started) << started.error();
  recording = std::move(started).value();
  platform->launch(recording->applicationEvents());
}

// The platform finishes before anything is released, and the recording, which was started on the
// platform and the events, goes before both. A second call does nothing, so TearDown may follow a
// test that finished early.
void HostStory::finish() {
  if (platform) platform->finish();
  recording.reset();
  platform.reset();
  delegate.reset();
  events.reset();
}

void HostStory::TearDown() { finish(); }

bool HostStory::waitUntil(const std::function<bool()>& done, double seconds) {
  return platform->mainLoop().runUntil(done, seconds);
}

bool HostStory::waitFor(const std::string& script, double seconds) {
  // The page is asked now and then, not after every event of the loop.
  constexpr double kPollSeconds = 0.02;
  // Counts only the time given to the loop, not the time the scripts take: 5 s means about 250
  // polls and can last longer. The predicate below is never true, so each slice runs in full.
  for (double waited = 0; waited < seconds; waited += kPollSeconds) {
    if (eval(script) == "true") return true;
    waitUntil([] { return false; }, kPollSeconds);
  }
  // One last look after the final slice; with 0 seconds it is the only one.
  return eval(script) == "true";
}

// Gives "" before the launch and after finish, when there is no web view to ask.
std::string HostStory::eval(const std::string& script) {
  auto vc = delegate ? delegate->viewController : nullptr;
  if (!vc || !vc->webView) return "";
  return vc->webView->evaluateScript(script);
}

void HostStory::userClicks(const std::string& elementId) {
  // Scrolling comes first so that the rectangle read next lies inside the view. A box at left 10,
  // 100 wide, gives x = 60. The id is pasted between single quotes, so it must not contain one.
  std::string at = eval("(function(){var e=document.getElementById('" + elementId +
                        "');e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                        "return Math.round(r.left+r.width/2)+' '+Math.round(r.top+r.height/2);})()");
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(at.c_str(), "%lf %lf", &x, &y), 2) << "no element " << elementId;
  auto* view = dynamic_cast<gtk::GtkWebView*>(delegate->viewController->webView.get());
  ASSERT_TRUE(view);
  GtkWidget* widget = GTK_WIDGET(view->webKitView());
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = FALSE;
    // GDK event times are in milliseconds, the monotonic clock in microseconds.
    event->button.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    event->button.x = x;
    event->button.y = y;
    event->button.button = 1;
    gdk_event_set_device(event, pointer);
    gtk_widget_event(widget, event);
    gdk_event_free(event);
  }
}

std::string HostStory::answerAlert(int index) {
  GtkWidget* alert = nullptr;
  waitUntil([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) alert = GTK_WIDGET(w->data);
    // Frees the list alone; the windows belong to GTK.
    g_list_free(windows);
    return alert != nullptr;
  });
  if (!alert) return "";
  gchar* text = nullptr;
  g_object_get(alert, "secondary-text", &text, nullptr);
  // The property may be null, and g_object_get hands over a copy that must be freed. The primary
  // text is used when there is no secondary one.
  std::string message = text ? text : "";
  g_free(text);
  if (message.empty()) {
    g_object_get(alert, "text", &text, nullptr);
    message = text ? text : "";
    g_free(text);
  }
  // Sent after the text is read, because the response may destroy the dialog.
  gtk_dialog_response(GTK_DIALOG(alert), index);
  return message;
}

std::vector<std::string> HostStory::logLines() const { return gLog ? gLog->lines() : std::vector<std::string>{}; }

}  // namespace vyr::e2e
