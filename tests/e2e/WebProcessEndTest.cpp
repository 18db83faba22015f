// A web process killed under the app: the host loads the start page again, once; killed again
// soon after, the app shows its error page instead of a blank window.
#include <signal.h>

#include <algorithm>

#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/WebProcesses.h"

namespace vyr::e2e {
namespace {

class WebProcessEndStory : public HostStory {
 protected:
  // Kills the web process that shows the page, and waits for its end to be logged.
  void killThePagesProcess() {
    auto processes = webProcesses();
    ASSERT_EQ(processes.size(), 1u);
    long ended = endsLogged();
    ASSERT_EQ(::kill(processes.front(), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return endsLogged() > ended; }));
  }
  long endsLogged() const { return logged("The web process ended (crashed)."); }
  long logged(const std::string& line) const {
    auto lines = logLines();
    return std::count(lines.begin(), lines.end(), line);
  }
};

TEST_F(WebProcessEndStory, TheStartPageLoadsAgainOnceThenTheErrorPageShows) {
  writeApp(R"(<preference name="ErrorUrl" value="error.html" />)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>start page</body></html>)");
  writeFile("www/error.html", "<!DOCTYPE html><html><body><p id='message'></p><script>"
                              "document.getElementById('message').textContent = new URLSearchParams(location.search).get('error');"
                              "</script></body></html>");
  start();
  std::string startPage = eval("location.href");

  killThePagesProcess();
  // Loaded again as the host's own page load: its plugins reset, its load finished.
  ASSERT_TRUE(waitUntil([&] { return logged("Finished load of: " + startPage) == 2; }, 10)) << "no page after the end";
  ASSERT_TRUE(waitFor("window.veyra !== undefined && document.readyState === 'complete'", 10));
  EXPECT_EQ(eval("location.href"), startPage);
  EXPECT_EQ(eval("document.body.textContent"), "start page");
  EXPECT_EQ(logged("The web process ended; loading the start page again: " + startPage), 1);
  EXPECT_EQ(logged("Resetting plugins due to page load."), 2);

  killThePagesProcess();
  ASSERT_TRUE(waitFor("document.readyState === 'complete' && location.pathname.endsWith('/error.html')", 10))
      << eval("location.href");
  EXPECT_EQ(eval("document.getElementById('message').textContent"), "ERROR: The web process ended again within 10 seconds.");
}

}  // namespace
}  // namespace vyr::e2e
