// The veyra program's launch on the session buses users have: none configured, a private one
// from the system's own session configuration (services started on demand), and one whose
// desktop portal takes its name and never answers. Each time the page loads soon (a wait on
// D-Bus would take 25 s), and once the program has ended nothing it started is left: no
// process carries the run's home. The buses and what they start are the test's, with a home
// of their own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/ProgramRun.h"

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

// Past this the launch waited on something; a page loads well within it.
constexpr double kLaunchLimitSeconds = 15;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The live processes whose environment names `home` as HOME.
std::vector<std::string> processesWithHome(const fs::path& home) {
  std::vector<std::string> found;
  std::string wanted = "HOME=" + home.string();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::string environment = readFile(entry.path() / "environ");
    std::stringstream entries(environment);
    for (std::string item; std::getline(entries, item, '\0');)
      if (item == wanted) {
        found.push_back(entry.path().filename().string() + " " + readFile(entry.path() / "comm"));
        break;
      }
  }
  return found;
}

// Ends the processes that carry `home` (what a test's bus started on demand), by their ids.
void endProcessesWithHome(const fs::path& home) {
  for (const auto& process : processesWithHome(home)) ::kill(std::stoi(process), SIGTERM);
}

// A program the test runs beside the host: started with its own environment changes, ended by
// its id. `ready` is the first line it writes to its output.
struct Helper {
  pid_t pid = -1;
  std::string ready;
  Helper(const std::vector<std::string>& words, const EnvironmentChanges& changes) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    // The desktop's programs run without the sanitizer's runtime this test program may preload.
    EnvironmentChanges all = changes;
    all.try_emplace("LD_PRELOAD", std::nullopt);
    std::vector<std::string> entries = changedEnvironment(all);
    std::vector<char*> argv, envp;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::execvpe(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') ready += c;
    ::close(fds[0]);
  }
  ~Helper() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

class LaunchStory : public HostStory {
 protected:
  void SetUp() override {
    writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>up</body></html>)");
    // Short: the engine's bus proxy puts a socket in the run's cache folder, and a socket's
    // path has a short limit. The scratch folder is this test's process's own.
    home = scratch() / "h";
    busHome = scratch() / "b";
    for (const char* folder : {"data", "cache", "config"}) fs::create_directories(home / folder);
    fs::create_directories(busHome);
  }
  void TearDown() override {
    endProcessesWithHome(busHome);
    HostStory::TearDown();
  }

  // Runs the program without a display (it starts its own) on `bus` (none when empty), with
  // `more` changes, until `exitAfter` (none: until the first page loaded).
  ProgramRun launch(const std::optional<std::string>& bus, EnvironmentChanges more = {}, std::optional<int> exitAfter = {}) {
    EnvironmentChanges changes = {{"DISPLAY", std::nullopt},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"DBUS_SESSION_BUS_ADDRESS", bus},
                                  {"HOME", home.string()},
                                  {"XDG_DATA_HOME", (home / "data").string()},
                                  {"XDG_CACHE_HOME", (home / "cache").string()},
                                  {"XDG_CONFIG_HOME", (home / "config").string()},
                                  {"XDG_RUNTIME_DIR", std::nullopt}};
    changes.merge(more);
    std::vector<std::string> words = {VYR_VEYRA_BINARY, "run", appDir.string()};
    if (exitAfter) words.insert(words.end(), {"--exit-after", std::to_string(*exitAfter)});
    else words.push_back("--exit-after-load");
    return runProgram(words, scratch(), kLaunchLimitSeconds + exitAfter.value_or(0), changes);
  }

  // A private session bus from `config` (a --session or --config-file argument), its
  // activated services given the bus's home.
  std::unique_ptr<Helper> startBus(const std::string& config) {
    return std::make_unique<Helper>(std::vector<std::string>{"dbus-daemon", config, "--nofork", "--print-address=1"},
                                    EnvironmentChanges{{"HOME", busHome.string()}, {"DISPLAY", std::nullopt}});
  }

  void expectLoadedAndNothingLeft(const ProgramRun& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE((run.out + run.err).find("Finished load of: file://"), std::string::npos) << run.err;
    // The web processes and the display end as the program ends; they may take a moment.
    std::vector<std::string> left;
    for (int i = 0; i < 100 && !(left = processesWithHome(home)).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(left.empty()) << "still running: " << ::testing::PrintToString(left);
  }

  fs::path home, busHome;
};

TEST_F(LaunchStory, WithoutABusOrADisplayThePageLoadsAndNoBusIsStarted) {
  writeApp(R"(<feature name="Sharing"><param name="ios-package" value="Sharing" /></feature>)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>up<script>
             document.addEventListener('deviceready', function () {
               veyra.sharing.canShareViaEmail().then(function (can) { console.log('can mail: ' + can); });
             });
           </script></body></html>)");
  auto run = launch(std::nullopt, {}, 2);
  expectLoadedAndNothingLeft(run);
  EXPECT_NE(run.err.find("No session bus (none is configured): mail cannot go through the desktop portal, only to a mailto: "
                         "handler."),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("can mail: false"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No session bus is configured (DBUS_SESSION_BUS_ADDRESS is unset): the app runs without one and "
                         "starts none."),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("No session bus to find a running instance; this one runs alone."), std::string::npos);
}

TEST_F(LaunchStory, OnTheSystemsOwnSessionBusThePageLoads) {
  auto bus = startBus("--session");
  ASSERT_FALSE(bus->ready.empty()) << "no private session bus";
  expectLoadedAndNothingLeft(launch(bus->ready));
  // A second launch finds what the first left the bus (services started on demand) running.
  expectLoadedAndNothingLeft(launch(bus->ready));
}

// The desktop portal takes its name and answers nothing: the launch does not wait for it, and
// the one feature that goes through it, mail, reports that the mail was not taken.
TEST_F(LaunchStory, WithAPortalThatNeverAnswersThePageLoadsAndMailIsReportedNotTaken) {
  writeApp(R"(<feature name="Sharing"><param name="ios-package" value="Sharing" /></feature>)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>up<script>
             document.addEventListener('deviceready', function () {
               veyra.sharing.shareViaEmail({ message: 'hello', to: ['someone@example.org'] })
                 .then(function (sent) { console.log('mail sent: ' + sent); });
             });
           </script></body></html>)");
  fs::path config = busHome / "bus.conf";
  // Starts nothing on demand. The socket's path must stay short: a random name in /tmp.
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  auto bus = startBus("--config-file=" + config.string());
  ASSERT_FALSE(bus->ready.empty()) << "no private session bus";
  // Owns the name and drops every call it gets, unanswered.
  Helper portal({"/usr/bin/python3", "-c", R"(
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
def drop(connection, message, incoming):
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        return None
    return message
bus.add_filter(drop)
bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
              GLib.Variant('(su)', ('org.freedesktop.portal.Desktop', 4)), None, 0, -1, None)
print('owned', flush=True)
GLib.MainLoop().run()
)"},
                {{"DBUS_SESSION_BUS_ADDRESS", bus->ready}});
  ASSERT_EQ(portal.ready, "owned");
  // The mail's answer comes when the portal's bound (10 s) has passed.
  auto run = launch(bus->ready, {}, 13);
  expectLoadedAndNothingLeft(run);
  EXPECT_NE(run.err.find("The desktop portal did not take the mail: Timeout was reached"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("mail sent: false"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vyr::e2e
