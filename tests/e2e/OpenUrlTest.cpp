// Links that leave the web view: a scheme that a desktop application serves goes to it (a
// test handler declared in the scratch XDG folders), one that nothing serves goes to the
// page's handleOpenURL. The page stays in both cases.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Desktop entries for the schemes "veyratest" and "tel" whose program writes the URL it gets
// to a file; the file's path.
fs::path installHandlers() {
  fs::path handled = scratch() / "handled.txt";
  fs::path program = scratch() / "test-handler.sh";
  std::ofstream(program) << "#!/bin/sh\necho \"$1\" >> '" << handled.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  fs::path applications = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
  fs::create_directories(applications);
  std::ofstream(applications / "veyra-test-handler.desktop") << "[Desktop Entry]\nType=Application\nName=Veyra test handler\n"
                                                              << "Exec=" << program.string() << " %u\n"
                                                              << "MimeType=x-scheme-handler/veyratest;x-scheme-handler/tel;\n"
                                                              << "NoDisplay=true\n";
  fs::path config = std::getenv("XDG_CONFIG_HOME");
  std::ofstream(config / "mimeapps.list") << "[Default Applications]\n"
                                          << "x-scheme-handler/veyratest=veyra-test-handler.desktop\n"
                                          << "x-scheme-handler/tel=veyra-test-handler.desktop\n";
  return handled;
}

constexpr const char* kPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>
  <a id="served" href="veyratest://hello/there">served</a>
  <a id="unserved" href="nothingserves://lost/url">unserved</a>
  <a id="phone" href="tel:+15551234">call</a>
  <script>
    window.opened = [];
    function handleOpenURL(url) { window.opened.push(url); }
  </script></body></html>)";

TEST_F(HostStory, LinkWithADesktopHandlerReachesThatHandler) {
  fs::path handled = installHandlers();
  writeApp("", kPage);
  start();
  std::string page = eval("location.href");
  eval("document.getElementById('served').click(); 'clicked'");
  ASSERT_TRUE(waitUntil([&] { return read(handled).find("veyratest://hello/there") != std::string::npos; }, 5))
      << "the handler did not run";
  EXPECT_EQ(eval("location.href"), page);
  EXPECT_EQ(eval("window.opened.length"), "0");
}

TEST_F(HostStory, LinkThatNothingServesReachesHandleOpenUrl) {
  installHandlers();
  writeApp("", kPage);
  start();
  std::string page = eval("location.href");
  eval("document.getElementById('unserved').click(); 'clicked'");
  ASSERT_TRUE(waitFor("window.opened.length === 1"));
  EXPECT_EQ(eval("window.opened[0]"), "nothingserves://lost/url");
  EXPECT_EQ(eval("location.href"), page);
  EXPECT_FALSE(fs::exists(scratch() / "handled.txt") && read(scratch() / "handled.txt").find("nothingserves") != std::string::npos);
}

// The host allows telephone links; a desktop's engine cannot load them, so the desktop's handler
// for the scheme gets the number and the page stays.
TEST_F(HostStory, TelephoneLinkGoesToTheDesktopHandler) {
  fs::path handled = installHandlers();
  writeApp("", kPage);
  start();
  std::string page = eval("location.href");
  eval("document.getElementById('phone').click(); 'clicked'");
  ASSERT_TRUE(waitUntil([&] { return read(handled).find("tel:+15551234") != std::string::npos; }, 5)) << "the handler did not run";
  waitUntil([] { return false; }, 0.2);
  EXPECT_EQ(eval("location.href"), page);
  EXPECT_EQ(eval("document.readyState"), "complete");
}

}  // namespace
}  // namespace vyr::e2e
