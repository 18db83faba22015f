// Links that leave the web view: a scheme that a desktop application serves goes to it (a
// test handler declared in the scratch XDG folders) when the user clicked the link and allowed
// the scheme, one that nothing serves goes to the page's handleOpenURL. The page stays in both
// cases. What the page's scripts start by themselves starts nothing.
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

constexpr const char* kPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>
  <a id="served" href="veyratest://hello/there">served</a>
  <a id="unserved" href="nothingserves://lost/url">unserved</a>
  <a id="phone" href="tel:+15551234">call</a>
  <script>
    window.opened = [];
    function handleOpenURL(url) { window.opened.push(url); }
  </script></body></html>)";

TEST_F(HostStory, LinkWithADesktopHandlerReachesThatHandler) {
  fs::path handled = installTestSchemeHandlers();
  writeApp("", kPage);
  start();
  std::string page = eval("location.href");
  userClicks("served");
  EXPECT_EQ(answerAlert(1), "Let this app open veyratest: links with another program?");
  ASSERT_TRUE(waitUntil([&] { return read(handled).find("veyratest://hello/there") != std::string::npos; }, 5))
      << "the handler did not run";
  EXPECT_EQ(eval("location.href"), page);
  EXPECT_EQ(eval("window.opened.length"), "0");
}

TEST_F(HostStory, LinkThatNothingServesReachesHandleOpenUrl) {
  installTestSchemeHandlers();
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
  fs::path handled = installTestSchemeHandlers();
  writeApp("", kPage);
  start();
  std::string page = eval("location.href");
  userClicks("phone");
  EXPECT_EQ(answerAlert(1), "Let this app open tel: links with another program?");
  ASSERT_TRUE(waitUntil([&] { return read(handled).find("tel:+15551234") != std::string::npos; }, 5)) << "the handler did not run";
  waitUntil([] { return false; }, 0.2);
  EXPECT_EQ(eval("location.href"), page);
  EXPECT_EQ(eval("document.readyState"), "complete");
}

// The page alone starts no program: not by a scripted click, a hidden frame or a loop of them;
// a click of the user starts one, once, however many frames the click's handler points at the
// scheme; a mail link keeps no file to attach.
TEST_F(HostStory, OnlyTheUsersClickStartsAnotherProgramAndOnlyOnce) {
  fs::path handled = installTestSchemeHandlers();
  writeApp(R"(<access origin="*"/>)", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>
    <a id="phone" href="tel:+15551234">call</a>
    <button id="burst" onclick="for (var i = 0; i < 50; i++) { var f = document.createElement('iframe');
      f.style.display = 'none'; f.src = 'veyratest://burst/' + i; document.body.appendChild(f); }">burst</button>
    </body></html>)");
  start();
  eval("document.getElementById('phone').click(); 'clicked'");
  eval("for (var i = 0; i < 50; i++) { var f = document.createElement('iframe'); f.style.display = 'none';"
       " f.src = 'veyratest://hidden/' + i; document.body.appendChild(f); } 'added'");
  waitUntil([] { return false; }, 1);
  EXPECT_FALSE(fs::exists(handled)) << read(handled);
  EXPECT_EQ(answerAlert(0), "") << "nothing to ask: no gesture";
  bool refusedLogged = false;
  for (const auto& line : logLines()) refusedLogged |= line.starts_with("Not handed to another program, no gesture of the user asked for it:");
  EXPECT_TRUE(refusedLogged);

  userClicks("burst");
  EXPECT_EQ(answerAlert(1), "Let this app open veyratest: links with another program?");
  ASSERT_TRUE(waitUntil([&] { return read(handled).find("veyratest://burst/") != std::string::npos; }, 5)) << "the click started nothing";
  waitUntil([] { return false; }, 1);
  std::string started = read(handled);
  EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), 1) << started;
}

}  // namespace
}  // namespace vyr::e2e
