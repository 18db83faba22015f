// The end-to-end test program: each case runs the real host in WebKitGTK. Before the cases
// run, the program gives itself a desktop of its own: a scratch home (HOME and the XDG
// folders, so that WebKit, GIO and the app's home start empty), a virtual display (Xvfb) and
// a window manager (openbox), and removes them afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "backends/gtk/window/VirtualDisplay.h"
#include "tests/e2e/E2eFixture.h"

namespace {

namespace fs = std::filesystem;

pid_t startWindowManager() {
  pid_t pid = ::fork();
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

#ifdef VYR_ASAN_RUNTIME
// A session bus of the program's own, started before the sanitizer's runtime is preloaded into
// what the program starts: one started on demand under the preload runs with it, and so does
// its accessibility bus, which then answers no one for 25 s. It starts nothing on demand (no
// desktop portals, as without a bus); its configuration is written in `folder`. Its address,
// and its process in `pid`; empty when it cannot start.
std::string startSessionBus(const fs::path& folder, pid_t& pid) {
  fs::path config = folder / "session-bus.conf";
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << folder.string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string printAddress = "--print-address=" + std::to_string(pipeFds[1]);
    std::string configFile = "--config-file=" + config.string();
    ::execlp("dbus-daemon", "dbus-daemon", configFile.c_str(), "--nofork", printAddress.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string address;
  char c;
  while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') address += c;
  ::close(pipeFds[0]);
  return address;
}
#endif

}  // namespace

#ifdef VYR_ASAN_RUNTIME
// The engine's libraries keep what they allocate to the end of the process: leaks are left to
// the other tests.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  char pattern[] = "/tmp/veyra-e2e-XXXXXX";
  if (!::mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  fs::path scratch = pattern;
  vyr::e2e::setScratch(scratch);
  for (const char* sub : {"home", "data", "config", "cache", "run"}) fs::create_directories(scratch / sub);
  fs::permissions(scratch / "run", fs::perms::owner_all);
  ::setenv("HOME", (scratch / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (scratch / "run").c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  // Nothing of the machine's own session: no session bus, no desktop portals.
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("GIO_USE_VFS", "local", 1);

  auto started = vyr::gtk::VirtualDisplay::start(vyr::e2e::kWidth, vyr::e2e::kHeight);
  if (!started) {
    std::fprintf(stderr, "e2e: %s\n", started.error().c_str());
    return 1;
  }
  std::unique_ptr<vyr::gtk::VirtualDisplay> display = std::move(started).value();
  pid_t windowManager = startWindowManager();
#ifdef VYR_ASAN_RUNTIME
  // The desktop's own programs (the display, the window manager, the session bus and what it
  // starts on demand, with the display in its environment) run without the runtime.
  pid_t sessionBus = -1;
  std::string busAddress = startSessionBus(scratch / "run", sessionBus);
  if (!busAddress.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
  // The engine's web processes are not instrumented; preloaded, the runtime checks the
  // web-process extension inside them (and the veyra program the stories start).
  ::setenv("LD_PRELOAD", VYR_ASAN_RUNTIME, 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
  int status = RUN_ALL_TESTS();
  if (windowManager > 0) {
    ::kill(windowManager, SIGTERM);
    ::waitpid(windowManager, nullptr, 0);
  }
  display.reset();
#ifdef VYR_ASAN_RUNTIME
  if (sessionBus > 0) {
    ::kill(sessionBus, SIGTERM);
    ::waitpid(sessionBus, nullptr, 0);
  }
#endif
  std::error_code ec;
  fs::remove_all(scratch, ec);
#ifdef VYR_ASAN_RUNTIME
  // Ends without the leak check, whatever ASAN_OPTIONS asks (see __asan_default_options).
  std::fflush(nullptr);
  ::_exit(status);
#endif
  return status;
}
