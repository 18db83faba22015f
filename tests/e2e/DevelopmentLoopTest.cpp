// `veyra dev`: the program watches the app's www/ folder; a change to a file there, in a
// subfolder too, reloads the page, which then shows the change; the page's uncaught errors
// reach the terminal's log.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

// These stories run `veyra dev` as a separate process and follow it through its log file. The page
// logs its text and window.appVersion on deviceready, so one line tells which version of both the
// HTML and js/app.js was loaded. A story writes the app, clears the log, starts the program, then
// alternates edit and logged before ending it with endDev.
const char* kPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script><script src="js/app.js"></script></head>
<body><p id="text">%TEXT%</p><script>
  document.addEventListener('deviceready', function () {
    console.log('showing ' + document.getElementById('text').textContent + ' ' + window.appVersion);
  });
</script></body></html>)";

// Replaces the six characters of %TEXT%. The marker must stay in kPage: without it find gives npos
// and replace throws.
std::string page(const std::string& text) {
  std::string html = kPage;
  html.replace(html.find("%TEXT%"), 6, text);
  return html;
}

class DevelopmentLoop : public HostStory {
 protected:
  // Rereads the log from its start on each pass and wants a whole line equal to the text. A file
  // not there yet just yields no lines. Earlier lines match as well, so every step must wait for a
  // line that has not been logged before.
  bool logged(const std::string& line, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      std::ifstream in(log_);
      std::string l;
      while (std::getline(in, l))
        if (l == line) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
  // `veyra dev` on the app, logging to the story's log file.
  pid_t startDev() {
    pid_t pid = ::fork();
    // If exec fails, _exit ends the child at once, without running the test program's exit
    // handlers in the copy.
    if (pid == 0) {
      ::execl(VYR_VEYRA_BINARY, "veyra", "dev", appDir.c_str(), "--log-file", log_.c_str(), "--exit-after", "40",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }
  // Ends it as a terminal's interrupt would; it must end well.
  void endDev(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Dying from the signal itself fails here; the program has to handle it and exit with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  // Written aside and renamed into place, as editors save.
  void edit(const std::string& relativePath, const std::string& content) {
    fs::path target = appDir / relativePath;
    // The aside file sits in the target's folder, www/.index.html.swp for www/index.html, so the
    // rename stays on one file system and replaces the target in a single step.
    fs::path aside = target.parent_path() / ("." + target.filename().string() + ".swp");
    std::ofstream(aside, std::ios::binary) << content;
    fs::rename(aside, target);
  }
  fs::path log_ = scratch() / "development.log";
};

TEST_F(DevelopmentLoop, AnEditUnderWwwReloadsThePageWithTheChange) {
  writeApp("", page("first"));
  fs::create_directories(appDir / "www" / "js");
  writeFile("www/js/app.js", "window.appVersion = 1;");
  // Both stories use the same log path, and old lines would satisfy logged before the new process
  // wrote anything.
  fs::remove(log_);

  pid_t pid = startDev();
  EXPECT_TRUE(logged("Development: watching " + (appDir / "www").string() + "; F5 or Ctrl+R reloads the page."));
  ASSERT_TRUE(logged("showing first 1")) << "the page did not come up";

  edit("www/index.html", page("second"));
  EXPECT_TRUE(logged("showing second 1")) << "an edit of the page did not show";
  EXPECT_TRUE(logged("Development: " + (appDir / "www" / "index.html").string() + " changed; reloading the page."));

  // The error is thrown from a timer, so app.js itself runs to its end and nothing on the page
  // catches the error.
  edit("www/js/app.js", "window.appVersion = 2; setTimeout(function () { throw new Error('thrown in development'); });");
  EXPECT_TRUE(logged("showing second 2")) << "an edit in a subfolder did not show";
  bool errorLogged = false;
  // Looks for the text anywhere in a line, unlike logged, for about five seconds: 100 looks, 50 ms
  // apart.
  for (int i = 0; i < 100 && !errorLogged; ++i) {
    std::ifstream in(log_);
    std::string l;
    while (std::getline(in, l)) errorLogged = errorLogged || l.find("thrown in development") != std::string::npos;
    if (!errorLogged) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(errorLogged) << "the page's uncaught error did not reach the log";

  endDev(pid);
}

TEST_F(DevelopmentLoop, TheStartPageCreatedAfterItWasMissingLoadsOnTheReload) {
  writeApp("", page("unused"));
  fs::remove(appDir / "www" / "index.html");
  fs::remove(log_);
  pid_t pid = startDev();
  ASSERT_TRUE(logged("ERROR: Start Page at 'www/index.html' was not found."));
  edit("www/index.html", page("created"));
  // This story writes no js/app.js, so appVersion is never set and joins the line as "undefined".
  EXPECT_TRUE(logged("showing created undefined")) << "the reload showed the not-found page again";
  endDev(pid);
}

}  // namespace
}  // namespace vyr::e2e
