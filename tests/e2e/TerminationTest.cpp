// The veyra program itself: SIGTERM reaches the app as will-terminate, which empties the app's
// temporary folder, and the program ends normally.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/CommandLine.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/ProgramRun.h"

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

TEST_F(HostStory, TerminationSignalEmptiesTheTemporaryFolderAndEndsTheProgram) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>up</body></html>)");
  // The program's home for this app: $XDG_DATA_HOME/veyra/<bundle identifier>.
  fs::path tmp = fs::path(std::getenv("XDG_DATA_HOME")) / "veyra" / "org.veyra.e2e" / "tmp";
  fs::create_directories(tmp / "folder");
  std::ofstream(tmp / "folder" / "picture.jpg") << "x";
  fs::path log = scratch() / "termination.log";

  pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(VYR_VEYRA_BINARY, "veyra", "run", appDir.c_str(), "--log-file", log.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto loaded = [&] {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("Finished load of: ", 0) == 0) return true;
    return false;
  };
  for (int i = 0; i < 200 && !loaded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(loaded()) << "the app did not load its page";
  EXPECT_TRUE(fs::exists(tmp / "folder" / "picture.jpg"));
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(fs::exists(tmp));
  EXPECT_TRUE(fs::is_empty(tmp)) << "will-terminate empties the temporary folder";
}

// The bundle identifier names the app's home, which the program empties in part at exit: one
// that names another folder stops the program at once, before it touches anything.
TEST_F(HostStory, AnIdentifierThatIsNoFolderNameStopsTheProgramAtStart) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>up</body></html>)");
  fs::path victim = scratch() / "victim";
  fs::create_directories(victim / "tmp");
  std::ofstream(victim / "tmp" / "keep.txt") << "x";
  for (const std::string& identifier : {std::string("../../victim"), victim.string(), std::string("")}) {
    writeFile("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
                                identifier + "</string></dict></plist>");
    auto run = runProgram({VYR_VEYRA_BINARY, "run", appDir.string(), "--exit-after", "20"}, scratch());
    EXPECT_EQ(run.status, kExitFailed) << identifier;
    EXPECT_NE(run.err.find("the CFBundleIdentifier of " + (appDir / "Info.plist").string() + " cannot name the app's home folder"),
              std::string::npos)
        << identifier << ": " << run.err;
    EXPECT_TRUE(fs::exists(victim / "tmp" / "keep.txt")) << identifier;
  }
  EXPECT_FALSE(fs::exists(victim / "Library")) << "no home was made there";
}

// A configuration of two million preferences (110 MB) kept the program busy for minutes and
// deaf to SIGTERM: it now stops at the first preference past the bound, saying why.
TEST_F(HostStory, AConfigurationOfMillionsOfPreferencesEndsTheProgramAtOnce) {
  std::string preferences;
  preferences.reserve(2'000'000 * 56);
  for (int i = 0; i < 2'000'000; ++i) preferences += "<preference name=\"p" + std::to_string(i) + "\" value=\"a value of its own\"/>\n";
  writeApp(preferences, R"(<!DOCTYPE html><html><body>up</body></html>)");
  auto run = runProgram({VYR_VEYRA_BINARY, "run", appDir.string(), "--exit-after-load"}, scratch(), 60);
  EXPECT_EQ(run.status, kExitFailed) << "killed at the time limit: " << run.err;
  EXPECT_NE(run.err.find("config.xml holds more than 10000 preferences"), std::string::npos) << run.err;
}

// A valid identifier too long for the paths named after it (200 characters aborted inside the
// engine, 5000 could not make the home) runs the app in a bounded home named after it.
TEST_F(HostStory, ALongIdentifierRunsTheAppInABoundedHome) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>up</body></html>)");
  fs::path homes = fs::path(std::getenv("XDG_DATA_HOME")) / "veyra";
  for (std::size_t length : {200u, 5000u}) {
    const std::string identifier = "org.example." + std::string(length, 'a');
    writeFile("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
                                identifier + "</string></dict></plist>");
    auto run = runProgram({VYR_VEYRA_BINARY, "run", appDir.string(), "--exit-after-load"}, scratch(), 60);
    EXPECT_EQ(run.status, 0) << length << ": " << run.err;
    EXPECT_NE(run.err.find("is longer than 64 characters: the app's home is " + homes.string() + "/org.example.aaaa"), std::string::npos)
        << length << ": " << run.err;
  }
}

}  // namespace
}  // namespace vyr::e2e
