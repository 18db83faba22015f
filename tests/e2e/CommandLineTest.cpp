// The veyra program's command line: help on standard output with status 0, the version, a
// wrong command line with status 2 and a line saying what is wrong, and a checking run
// (--exit-after-load) whose status tells whether the app's start page came up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/ProgramRun.h"

namespace vyr::e2e {
namespace {

ProgramRun veyra(std::vector<std::string> words, double seconds = 30) {
  words.insert(words.begin(), VYR_VEYRA_BINARY);
  return runProgram(words, scratch() / "command-line", seconds);
}

TEST_F(HostStory, HelpVersionAndWrongCommandLines) {
  writeApp("", "<html><body>app</body></html>");
  struct Case {
    std::vector<std::string> words;
    int status;
    const char* out;  // a pattern the standard output matches (searched), "" for none at all
    const char* err;
  } cases[] = {
      {{"--help"}, 0, "usage: veyra COMMAND[\\s\\S]*run APP_DIR[\\s\\S]*Exit status: 0", ""},
      {{"-h"}, 0, "usage: veyra COMMAND", ""},
      {{"help"}, 0, "usage: veyra COMMAND", ""},
      {{"help", "run"}, 0, "usage: veyra run APP_DIR \\[URL\\|FILE\\] \\[options\\][\\s\\S]*--exit-after-load", ""},
      {{"run", "--help"}, 0, "usage: veyra run APP_DIR", ""},
      {{"run", appDir.string(), "--size", "1x1", "-h"}, 0, "usage: veyra run APP_DIR", ""},
      {{"create", "--help"}, 0, "usage: veyra create DIR", ""},
      {{"help", "dev"}, 0, "usage: veyra dev APP_DIR \\[--url URL\\][\\s\\S]*reloads the page", ""},
      {{"dev", appDir.string(), "--url", "ftp://example.org/"}, 2, "", "--url needs a dev server's http or https URL"},
      {{"dev", appDir.string(), "--url"}, 2, "", "--url needs"},
      {{"dev"}, 2, "", "name the app folder"},
      {{"package", appDir.string()}, 2, "", "usage: veyra package APP_DIR --format deb"},
      {{"package", appDir.string(), "--format", "rpm"}, 2, "", "unknown package format rpm"},
      {{"--version"}, 0, "^veyra \\d+\\.\\d+", ""},
      {{"frob"}, 2, "", "unknown command frob"},
      {{"help", "frob"}, 2, "", "unknown command frob"},
      {{}, 2, "", "usage: veyra COMMAND"},
      {{"create"}, 2, "", "usage: veyra create DIR"},
      {{"plugin", "old", "Clipboard"}, 2, "", "usage: veyra plugin new NAME"},
      {{"plugin", "new", "clipboard"}, 1, "", "clipboard is no class name"},
      {{"sim", appDir.string()}, 2, "", "usage: veyra sim APP_DIR SCENARIO"},
      {{"config", (scratch() / "nowhere").string()}, 2, "", "no config.xml in "},
      {{"run"}, 2, "", "name the app folder"},
      {{"run", appDir.string(), "--bogus"}, 2, "", "unknown option --bogus"},
      {{"run", appDir.string(), "--size", "wide"}, 2, "", "--size needs WIDTHxHEIGHT"},
      {{"help", "webdriver"}, 0, "usage: veyra webdriver \\[--port N\\][\\s\\S]*--automation", ""},
      {{"webdriver", "--port", "70000"}, 2, "", "--port needs a port number from 1 to 65535"},
      {{"webdriver", "--port"}, 2, "", "--port needs a port number from 1 to 65535"},
      {{"webdriver", "--frob"}, 2, "", "unknown option --frob"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& w : c.words) shown += w + " ";
    ProgramRun run = veyra(c.words);
    EXPECT_EQ(run.status, c.status) << shown << run.err;
    if (*c.out) EXPECT_TRUE(std::regex_search(run.out, std::regex(c.out))) << shown << "\n" << run.out;
    else EXPECT_EQ(run.out, "") << shown;
    if (*c.err) EXPECT_NE(run.err.find(c.err), std::string::npos) << shown << "\n" << run.err;
    else EXPECT_EQ(run.err, "") << shown;
  }
}

// A loopback port nothing listens on (one the system just gave out and took back).
int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST_F(HostStory, ACheckingRunFailsWhenTheStartPageDoesNot) {
  std::string unreachable = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
  struct Case {
    const char* name;
    std::string config;
    int status;
  } cases[] = {
      {"a page that loads", "", 0},
      {"a missing start page", R"(<content src="missing.html" />)", 1},
      {"a missing start page with an error page", R"(<content src="missing.html" /><preference name="ErrorUrl" value="index.html" />)", 1},
      {"a start page that cannot be reached", "<content src=\"" + unreachable + "\" /><access origin=\"*\" />", 1},
  };
  for (const auto& c : cases) {
    writeApp(c.config, "<html><body>app</body></html>");
    ProgramRun run = veyra({"run", appDir.string(), "--exit-after-load"}, 15);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    if (c.status != 0) {
      EXPECT_NE(run.err.find("The start page failed; the run ends (--exit-after-load)."), std::string::npos) << c.name << "\n" << run.err;
    }
  }
}

}  // namespace
}  // namespace vyr::e2e
