// The app's window as the desktop sees it: titled after the page, classed and identified by
// the bundle identifier, one instance per app (a second launch hands its URL over), and
// back at the size the user left it at.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "backends/gtk/testing/PrivateBusTestSupport.h"
#include "backends/gtk/window/GtkScreens.h"
#include "tests/e2e/E2eFixture.h"
// Last: Xlib's macros (None, Status...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

std::string windowTitle() {
  GtkWindow* window = gtk::GtkScreens::appWindow();
  const char* title = window ? gtk_window_get_title(window) : nullptr;
  return title ? title : "";
}

TEST_F(HostStory, TheWindowIsTitledAfterThePageAndAfterTheAppWithoutOne) {
  writeApp("", R"(<!DOCTYPE html><html><head><title>Todo list</title><script src="veyra.js"></script></head>
    <body>up</body></html>)");
  start();
  EXPECT_TRUE(waitUntil([] { return windowTitle() == "Todo list"; })) << windowTitle();
  eval("document.title = '3 items left'");
  EXPECT_TRUE(waitUntil([] { return windowTitle() == "3 items left"; })) << windowTitle();
  eval("document.title = ''");
  EXPECT_TRUE(waitUntil([] { return windowTitle() == "E2E"; })) << "the app's display name, got " << windowTitle();
}

TEST_F(HostStory, AnIconThatIsNoPictureGivesWayToTheBuiltInOne) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>up</body></html>)");
  writeFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
    <key>CFBundleIdentifier</key><string>org.veyra.e2e</string><key>CFBundleIconFile</key><string>icon.png</string>
    </dict></plist>)");
  writeFile("icon.png", "not a picture");
  start();
  auto lines = logLines();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.starts_with("The app's icon icon.png cannot be read"); }),
            lines.end());
  GtkWindow* window = gtk::GtkScreens::appWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(gtk_window_get_icon(window)) << "the built-in icon";
}

class Launch {
 public:
  Launch(const std::vector<std::string>& args, const std::string& busAddress) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // Without an address of its own, the test program's session: in sanitizer builds its own
      // bus. (Unset, the library would start a bus on demand, and one started by a process
      // with the sanitizer's runtime preloaded runs with it too; its accessibility bus then
      // answers no one for 25 s.)
      if (!busAddress.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>("veyra")};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(VYR_VEYRA_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~Launch() { stop(); }
  // SIGTERM, as a session's end does: the app ends normally. The exit status, or -1 when it
  // had to be killed.
  int stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    if (auto status = endsWithin(20)) return *status;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
  }
  // Whether the program ended within the time, with its status.
  std::optional<int> endsWithin(double seconds) {
    for (double waited = 0; waited < seconds; waited += 0.05) {
      int status = 0;
      pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
};

bool logHas(const fs::path& log, const std::string& text, double seconds = 10) {
  for (double waited = 0; waited < seconds; waited += 0.05) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
      if (line.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The display's top-level client windows of one class, as the window manager lists them.
struct X11 {
  // A window may go while it is looked at (an ended launch's): its errors are answers, not the
  // end of the test program, which Xlib's own handler would make them.
  X11() { XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); }
  Display* display = XOpenDisplay(nullptr);
  ~X11() {
    if (display) XCloseDisplay(display);
  }
  std::vector<Window> clientsOfClass(const std::string& className) {
    std::vector<Window> found;
    Atom list = XInternAtom(display, "_NET_CLIENT_LIST", True);
    Atom type;
    int format;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    if (list == None || XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW, &type,
                                           &format, &count, &rest, &data) != Success)
      return found;
    auto* windows = reinterpret_cast<Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      XClassHint hint{};
      if (XGetClassHint(display, windows[i], &hint)) {
        if (hint.res_class && className == hint.res_class) found.push_back(windows[i]);
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    XFree(data);
    return found;
  }
  std::optional<Window> waitForClient(const std::string& className, double seconds = 10) {
    for (double waited = 0; waited < seconds; waited += 0.05) {
      auto found = clientsOfClass(className);
      if (!found.empty()) return found.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  std::pair<int, int> size(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width, attributes.height};
  }
  // The size once it is `expected` (a window may be listed before its size is final), or the
  // last one seen.
  std::pair<int, int> sizeWhenSettled(Window window, std::pair<int, int> expected) {
    for (int i = 0; i < 100 && size(window) != expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return size(window);
  }
};

class DesktopLaunchStory : public HostStory {
 protected:
  void SetUp() override {
    writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script><script>
      function handleOpenURL(url) { console.log('opened ' + url); }
    </script></head><body>up</body></html>)");
  }
  std::vector<std::string> run(const fs::path& log, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"run", appDir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"--log-file", log.string()});
    return args;
  }
  fs::path log(const std::string& name) { return scratch() / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name); }
};

TEST_F(DesktopLaunchStory, ASecondLaunchHandsItsUrlToTheRunningAppAndEnds) {
  gtk::testing::PrivateBus bus;  // the launches' session bus, ended with the story
  ASSERT_TRUE(bus.ok()) << "no private session bus";
  const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  fs::path first = log("first.log"), second = log("second.log");
  Launch app(run(first), address);
  ASSERT_TRUE(logHas(first, "Finished load of: ")) << "the app did not load its page";

  X11 x;
  auto window = x.waitForClient("org.veyra.e2e");
  ASSERT_TRUE(window) << "no window of the class org.veyra.e2e";

  Launch again(run(second, {"myapp://item/7"}), address);
  EXPECT_EQ(again.endsWithin(10), std::optional<int>(0)) << "the second launch did not hand over and end";
  EXPECT_TRUE(logHas(second, "org.veyra.e2e already runs; handed over to it."));
  EXPECT_TRUE(logHas(first, "opened myapp://item/7")) << "the URL did not reach the running page";
  EXPECT_EQ(x.clientsOfClass("org.veyra.e2e").size(), 1u) << "one window of the app";

  // A checking run that only handed over loaded no page of its own: it must not pass.
  fs::path checking = log("checking.log");
  Launch check(run(checking, {"--exit-after-load"}), address);
  EXPECT_EQ(check.endsWithin(10), std::optional<int>(1)) << "a handed-over checking run passed";
  EXPECT_TRUE(logHas(checking, "--exit-after-load: the app already runs elsewhere, so this launch loaded no page "
                               "(--new-instance runs beside it)."));

  // For development a launch may run beside it.
  Launch beside(run(log("beside.log"), {"--new-instance"}), address);
  EXPECT_TRUE(logHas(log("beside.log"), "Finished load of: "));
  EXPECT_EQ(beside.stop(), 0);
  EXPECT_EQ(app.stop(), 0);
}

TEST_F(DesktopLaunchStory, ThePageClosingItsWindowEndsTheApp) {
  writeFile("www/index.html", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    document.addEventListener('deviceready', function () { setTimeout(function () { window.close(); }, 300); });
  </script></body></html>)");
  Launch app(run(log("close.log")), "");
  EXPECT_EQ(app.endsWithin(15), std::optional<int>(0));
}

TEST_F(DesktopLaunchStory, TheWindowComesBackAtTheSizeItWasLeftAt) {
  X11 x;
  {
    Launch app(run(log("first.log")), "");
    auto window = x.waitForClient("org.veyra.e2e");
    ASSERT_TRUE(window);
    ASSERT_TRUE(logHas(log("first.log"), "Finished load of: "));
    XResizeWindow(x.display, *window, 300, 500);
    XSync(x.display, False);
    ASSERT_EQ(x.sizeWhenSettled(*window, {300, 500}), (std::pair{300, 500})) << "the window manager did not resize it";
    // The app hears of the new size a little after the server has it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(app.stop(), 0);
  }
  // The window manager lists an ended window a little longer; its id may come back for the next.
  for (int i = 0; i < 100 && !x.clientsOfClass("org.veyra.e2e").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    Launch app(run(log("second.log")), "");
    auto window = x.waitForClient("org.veyra.e2e");
    ASSERT_TRUE(window);
    EXPECT_EQ(x.sizeWhenSettled(*window, {300, 500}), (std::pair{300, 500}));
    EXPECT_EQ(app.stop(), 0);
  }
}

}  // namespace
}  // namespace vyr::e2e
