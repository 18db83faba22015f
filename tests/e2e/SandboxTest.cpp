// The engine's web-process sandbox on this machine: where it can run, each web process of the
// app lives in a mount namespace of its own in which only the app's folders (and what the
// engine itself needs) exist; where it cannot, the log says so once and the host's own checks
// still refuse every file outside the app.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/gtk/web/WebProcessSandbox.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/WebProcesses.h"

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

const char* kPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
  window.read = function (url) {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.onloadend = function () { window.answer = xhr.status + ' ' + xhr.responseText; };
    xhr.send();
  };
</script></body></html>)";

std::string namespaceOf(const std::string& pid, const char* kind) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + pid + "/ns/" + kind, ec).string();
}

std::string mountNamespaceOf(const std::string& pid) { return namespaceOf(pid, "mnt"); }

// Whether the process sees a file at the path, in its own mount namespace.
bool sees(pid_t pid, const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::path("/proc/" + std::to_string(pid) + "/root") / path.relative_path(), ec);
}

TEST_F(HostStory, WebProcessesSeeOnlyTheAppsFoldersWhereTheSandboxCanRun) {
  if (auto runs = gtk::WebProcessSandbox::canRun(); !runs)
    GTEST_SKIP() << "the engine's sandbox cannot run on this machine: " << runs.error();
  writeApp("", kPage);
  fs::path secret = scratch() / "secret-beside-the-app" / "secret.txt";
  fs::create_directories(secret.parent_path());
  std::ofstream(secret) << "secret";
  start();
  fs::path note = platform->homeFolders().documents() / "note.txt";
  std::ofstream(note) << "note";

  auto processes = webProcesses();
  ASSERT_FALSE(processes.empty()) << "no web process found";
  const char* source = std::getenv("VYR_SOURCE_DIR");
  for (pid_t pid : processes) {
    SCOPED_TRACE("web process " + std::to_string(pid));
    EXPECT_NE(mountNamespaceOf(std::to_string(pid)), mountNamespaceOf("self"));
    EXPECT_TRUE(sees(pid, appDir / "www" / "index.html"));
    EXPECT_TRUE(sees(pid, note)) << "the home, written after the process started, is the same folder";
    EXPECT_FALSE(sees(pid, secret));
    EXPECT_FALSE(sees(pid, scratch() / "home")) << "the user's home";
    if (source) {
      EXPECT_FALSE(sees(pid, fs::path(source) / "CMakeLists.txt")) << "a folder outside /tmp";
    }
  }
  for (const auto& line : logLines()) EXPECT_EQ(line.find("without their sandbox"), std::string::npos) << line;
  // The extension and its broker work inside: the host still answers the page's requests.
  eval("read('file:///etc/hostname'); 'asked'");
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  EXPECT_EQ(eval("window.answer"), "401 ERROR whitelist rejection: url='file:///etc/hostname'");
}

TEST_F(HostStory, WithoutTheSandboxTheLogSaysSoOnceAndFilesStayConfined) {
  ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  writeApp("", kPage);
  start();
  std::size_t said = 0;
  for (const auto& line : logLines())
    said += line == "WARNING: the web processes run without their sandbox (WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is "
                    "set): only the host's checks keep the pages' file URLs inside the app's folders.";
  EXPECT_EQ(said, 1u);
  eval("read('file:///etc/hostname'); 'asked'");
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  EXPECT_EQ(eval("window.answer"), "401 ERROR whitelist rejection: url='file:///etc/hostname'");
  ::unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
}

// What a run of the built program showed: the namespaces that its web processes share with it
// (the program shares this test program's), and its log.
struct WatchedRun {
  std::vector<pid_t> webProcesses;
  std::vector<std::string> shared;  // "<pid> <kind>"
  std::vector<pid_t> seeingTheSecret;
  std::string log;
  ProgramRun program;
};

WatchedRun runWatchingWebProcesses(const fs::path& appDir, const fs::path& secret) {
  fs::path logFile = appDir.parent_path() / (appDir.filename().string() + "-program.log");
  // Web processes of this program's own platform, from another story, are not the program's.
  auto before = webProcesses();
  WatchedRun watched;
  std::thread program([&] {
    watched.program = runProgram({VYR_VEYRA_BINARY, "run", appDir.string(), "--exit-after", "6", "--log-file", logFile.string()},
               scratch() / "sandbox-program", 30);
  });
  for (int i = 0; i < 100 && watched.webProcesses.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (pid_t pid : webProcesses())
      if (std::find(before.begin(), before.end(), pid) == before.end()) watched.webProcesses.push_back(pid);
  }
  for (pid_t pid : watched.webProcesses) {
    for (const char* kind : {"mnt", "pid", "net"})
      if (namespaceOf(std::to_string(pid), kind) == namespaceOf("self", kind))
        watched.shared.push_back(std::to_string(pid) + " " + kind);
    if (sees(pid, secret)) watched.seeingTheSecret.push_back(pid);
  }
  program.join();
  std::ifstream in(logFile);
  std::stringstream text;
  text << in.rdbuf();
  watched.log = text.str() + watched.program.err;
  return watched;
}

// The program the user runs, not the platform inside this test program: the engine starts its
// web processes in namespaces of their own, and the host looks at each and is content.
TEST_F(HostStory, TheProgramsWebProcessesRunInNamespacesOfTheirOwn) {
  if (auto runs = gtk::WebProcessSandbox::canRun(); !runs)
    GTEST_SKIP() << "the engine's sandbox cannot run on this machine: " << runs.error();
  writeApp("", kPage);
  fs::path secret = scratch() / "secret-beside-the-program's-app" / "secret.txt";
  fs::create_directories(secret.parent_path());
  std::ofstream(secret) << "secret";
  WatchedRun run = runWatchingWebProcesses(appDir, secret);
  ASSERT_FALSE(run.webProcesses.empty()) << "no web process of the program found (status " << run.program.status
                                         << "); its log:\n" << run.log;
  EXPECT_TRUE(run.shared.empty()) << "shared with the host: " << run.shared.front();
  EXPECT_TRUE(run.seeingTheSecret.empty());
  EXPECT_NE(run.log.find("Finished load of: file://"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("without their sandbox"), std::string::npos) << run.log;
}

}  // namespace
}  // namespace vyr::e2e
