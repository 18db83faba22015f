// The veyra program's command line: help on standard output with status 0, the version, a
// wrong command line with status 2 and a line saying what is wrong, and a checking run
// (--exit-after-load) whose status tells whether the app's start page came up.
#include <fstream>
#include <regex>

#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/LoopbackServer.h"
#include "tests/e2e/ProgramRun.h"

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the veyra binary as a child process and hands back its status, standard output and standard
// error for the tests to compare. The binary's path goes in front of the given words, and seconds
// is the limit passed to runProgram. The tests are mostly tables of cases looped over this helper,
// with the app folder written beforehand by writeApp or by hand. None of them starts the fixture's
// own host, so what they see is what a user at a terminal would get.
ProgramRun veyra(std::vector<std::string> words, double seconds = 30) {
  words.insert(words.begin(), VYR_VEYRA_BINARY);
  return runProgram(words, scratch() / "command-line", seconds);
}

TEST_F(HostStory, HelpVersionAndWrongCommandLines) {
  // The cases naming appDir need a folder that exists: a missing one also ends with status 2,
  // which would hide whether the words themselves were refused.
  writeApp("", "<html><body>app</body></html>");
  // The out pattern is a regular expression, while err is plain text looked for anywhere in the
  // error output. The patterns use [\s\S]* to run across lines, since a dot stops at a line break
  // in this grammar.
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
      {{"config", scratch().string()}, 2, "", "no config.xml in "},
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
    // An empty expectation is a check too: that stream must hold nothing. For {"frob"} the status
    // must be 2, standard output empty and "unknown command frob" on standard error, so help and
    // errors cannot end up on the wrong stream.
    if (*c.out) EXPECT_TRUE(std::regex_search(run.out, std::regex(c.out))) << shown << "\n" << run.out;
    else EXPECT_EQ(run.out, "") << shown;
    if (*c.err) EXPECT_NE(run.err.find(c.err), std::string::npos) << shown << "\n" << run.err;
    else EXPECT_EQ(run.err, "") << shown;
  }
}

// A mistake in the app folder is one line about the file, with status 1 (2 for a folder that is
// not there), and no text of an assertion or a folder of the machine that built the program.
TEST_F(HostStory, ABrokenAppFolderIsOneLineAboutItsFile) {
  writeApp("", "<html><body>app</body></html>");
  fs::path broken = scratch() / "broken-config", plist = scratch() / "broken-plist";
  fs::create_directories(broken);
  fs::create_directories(plist);
  std::ofstream(broken / "config.xml") << "<?xml version=\"1.0\"?>\n<widget>\n  <feature name=\"A\">\n</widget>\n";
  // The config.xml copied here is the good one, which leaves Info.plist as the one file at fault.
  fs::copy_file(appDir / "config.xml", plist / "config.xml");
  std::ofstream(plist / "Info.plist") << "<?xml version=\"1.0\"?>\n<plist><dict><key>a</key>\n<string>b</dict></plist>";
  std::string missing = (scratch() / "nothere").string();
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string err;
  } cases[] = {
      {{"run", missing}, 2, missing + " does not exist (veyra create " + missing + " makes a new app there)"},
      {{"config", missing}, 2, missing + " does not exist (veyra create " + missing + " makes a new app there)"},
      {{"run", broken.string(), "--exit-after-load"}, 1, "config.xml line 4, column 3: mismatched tag"},
      {{"dev", broken.string()}, 1, "config.xml line 4, column 3: mismatched tag"},
      {{"config", broken.string()}, 1, "config.xml line 4, column 3: mismatched tag"},
      {{"sim", broken.string(), "nowhere.scenario"}, 1, "config.xml line 4, column 3: mismatched tag"},
      {{"package", broken.string(), "--format", "deb"}, 1, "config.xml line 4, column 3: mismatched tag"},
      {{"run", plist.string(), "--exit-after-load"}, 1, "Info.plist line 3, column 12: mismatched tag"},
  };
  // Without this variable the check for the source folder's path is skipped; the other checks
  // still run.
  const char* source = std::getenv("VYR_SOURCE_DIR");
  for (const auto& c : cases) {
    ProgramRun run = veyra(c.words, 15);
    EXPECT_EQ(run.status, c.status) << c.words[0] << " " << c.words[1] << "\n" << run.err;
    // Comparing the whole error output, not a part of it, is what holds the program to a single
    // line: the prefix, the message and one line break.
    EXPECT_EQ(run.err, "veyra: " + c.err + "\n") << c.words[0] << " " << c.words[1];
    EXPECT_EQ(run.err.find("Assertion"), std::string::npos);
    if (source) {
      EXPECT_EQ(run.err.find(source), std::string::npos) << "a folder of the build machine";
    }
  }
}

TEST_F(HostStory, CreateQuotesTheFolderInItsHintAndNamesDiffer) {
  fs::path spaced = scratch() / "create-hint" / "My App", plain = scratch() / "create-hint" / "myapp";
  // Both apps live under this parent, so removing it lets create start from absent folders even if
  // an earlier run left them behind.
  fs::remove_all(spaced.parent_path());
  ProgramRun first = veyra({"create", spaced.string()});
  EXPECT_EQ(first.status, 0) << first.err;
  // The quotes belong in the command to be copied, where a shell would split "My App" at the
  // space; the path after "Created" stays bare. The second folder has no space and gets no quotes.
  EXPECT_EQ(first.out, "Created " + spaced.string() + "; run it with: veyra run '" + spaced.string() + "'\n");
  ProgramRun second = veyra({"create", plain.string()});
  EXPECT_EQ(second.out, "Created " + plain.string() + "; run it with: veyra run " + plain.string() + "\n");
  // Reads the whole Info.plist and takes the text of the identifier's string. A missing file or
  // key gives an empty string, which then fails the comparison.
  auto identifier = [](const fs::path& app) {
    std::ifstream in(app / "Info.plist");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    return std::regex_search(text, m, std::regex("<key>CFBundleIdentifier</key><string>([^<]*)</string>")) ? m[1].str() : "";
  };
  // The identifier's last part comes from the folder name in lower case with the space turned into
  // a hyphen: "My App" gives my-app, and myapp stays as it is.
  EXPECT_EQ(identifier(spaced), "org.example.my-app");
  EXPECT_EQ(identifier(plain), "org.example.myapp");
}

TEST_F(HostStory, ACheckingRunFailsWhenTheStartPageDoesNot) {
  std::string unreachable = "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/";
  // The config is a std::string because the last case builds its URL from a port chosen at run
  // time.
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
    // The app is written anew for each case with the same index.html, so the config alone decides
    // the outcome. In the ErrorUrl case that page exists and could be shown, yet the status must
    // be 1: what counts is the start page, not its replacement.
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
