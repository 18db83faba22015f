// Page loads that the engine ends in other ways than a plain finish still end for the host:
// a link to a file the engine does not show, and a frame navigated after its page finished.
// After either, the next page is reported as loaded and its bridge calls all answer.
#include <algorithm>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// Serves as both index.html and second.html, so the same links and ask() are there after the
// navigation. The new document starts with an empty window.answers, so what the first page
// received cannot pass for an answer on the second.
constexpr const char* kPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>
  <a id="zip" href="archive.zip">archive</a> <a id="next" href="second.html">second</a>
  <a id="blank" href="second.html" target="_blank">second in a new window</a>
  <iframe id="frame" src="inner.html"></iframe>
  <script>
    window.answers = {};
    window.ask = function (tag) {
      veyra.device.getInfo().then(function (info) { window.answers[tag + '-device'] = info.platform; },
                                  function (e) { window.answers[tag + '-device'] = 'failed ' + e; });
      veyra.exec(function (m) { window.answers[tag + '-echo'] = m; }, function (e) { window.answers[tag + '-echo'] = 'failed ' + e; },
                 'Echo', 'echo', [tag]);
    };
  </script></body></html>)";

class PageLoadStory : public HostStory {
 protected:
  void startApp() {
    writeApp("", kPage);
    writeFile("www/second.html", kPage);
    writeFile("www/inner.html", "<!DOCTYPE html><html><body>inner</body></html>");
    writeFile("www/other.html", "<!DOCTYPE html><html><body>other</body></html>");
    writeFile("www/archive.zip", std::string("PK\x03\x04", 4) + "not shown by a browser");
    start();
  }
  // Searches the whole log by the start of a line, not just what came since the last check. A
  // false result therefore speaks for the entire run so far, and a true one may stem from an
  // earlier page.
  bool logged(const std::string& prefix) const {
    auto lines = logLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  // The page's calls in the signal mode, answered.
  void expectCallsAnswered(const std::string& mode, const std::string& tag) {
    // Asks once through the device service and once through a plain exec. A failed call also fills
    // its slot, with "failed ..." as text, so the wait ends and the comparison below shows the
    // reason instead of a timeout. A failing ASSERT leaves only this helper, and the calling test
    // goes on.
    eval("veyra.setBridgeMode('" + mode + "'); ask('" + tag + "'); 'asked'");
    ASSERT_TRUE(waitFor("window.answers['" + tag + "-device'] !== undefined && window.answers['" + tag + "-echo'] !== undefined"))
        << mode << ": " << eval("JSON.stringify(window.answers)");
    EXPECT_EQ(eval("window.answers['" + tag + "-device']"), "Linux");
    EXPECT_EQ(eval("window.answers['" + tag + "-echo']"), tag);
  }
  void openSecondPage(const std::string& link = "next") {
    eval("document.getElementById('" + link + "').click(); 'clicked'");
    // The path alone could match before the new document is ready; the other two conditions hold
    // back the calls that follow until veyra.js has run and the page is complete.
    ASSERT_TRUE(waitFor("location.pathname.endsWith('/second.html') && window.veyra !== undefined && document.readyState === 'complete'"))
        << eval("location.href");
    // The line must carry the second page's own address, since the first page's finish is in the
    // log as well and a bare "Finished load of: " would match that one.
    ASSERT_TRUE(waitUntil([&] { return logged("Finished load of: " + eval("location.href")); }))
        << "the second page's load is reported";
  }
};

class InterruptedLoadStory : public PageLoadStory, public ::testing::WithParamInterface<const char*> {};

TEST_P(InterruptedLoadStory, LinkToAFileTheEngineDoesNotShowEndsItsLoad) {
  startApp();
  const std::string mode = GetParam();
  expectCallsAnswered(mode, "first");
  eval("document.getElementById('zip').click(); 'clicked'");
  // The next link is clicked only after the host has reported the failure, so the second load
  // starts from the state that the interrupted one left behind, not in the middle of it.
  ASSERT_TRUE(waitUntil([&] { return logged("Failed to load webpage with error: "); }, 10)) << "the interrupted load is reported";
  openSecondPage();
  expectCallsAnswered(mode, "second");
}

INSTANTIATE_TEST_SUITE_P(EverySignal, InterruptedLoadStory,
                         ::testing::Values("message", "tandle", "exec", "poke", "fragment", "fragment-batch"),
                         [](const ::testing::TestParamInfo<const char*>& mode) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "fragment-batch" becomes "fragment_batch". The test itself
                           // still gets the mode with its hyphen.
                           std::string name = mode.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST_F(PageLoadStory, FrameNavigatedAfterItsPageFinishedIsNoPageLoad) {
  startApp();
  // The page's load has to be over before the frame moves; otherwise the frame's navigation would
  // still be part of that load and the test would show nothing.
  ASSERT_TRUE(waitUntil([&] { return logged("Finished load of: "); }));
  eval("document.getElementById('frame').src = 'other.html'; 'moved'");
  // The text is compared as well as the ready state, because the old inner.html is also a complete
  // document until the frame has really moved. The null check covers a moment in which the frame
  // has no document to give.
  ASSERT_TRUE(waitFor("(function () { var d = document.getElementById('frame').contentDocument;"
                      " return !!d && d.readyState === 'complete' && d.body.textContent === 'other'; })()"));
  openSecondPage();
  expectCallsAnswered("poke", "second");
  EXPECT_FALSE(logged("VYRWebViewDelegate: Navigation started when state=")) << "no page load waited for the frame";
  EXPECT_FALSE(logged("Failed to load webpage with error: "));
}

TEST_F(PageLoadStory, LinkToANewWindowOpensInThisOneAsAPageLoad) {
  startApp();
  ASSERT_TRUE(waitUntil([&] { return logged("Finished load of: "); }));
  // The "blank" link has target="_blank", yet the helper watches the location of the page it
  // clicked in, so it passes only if second.html replaces that page.
  openSecondPage("blank");
  expectCallsAnswered("poke", "second");
  EXPECT_FALSE(logged("VYRWebViewDelegate: Navigation started when state="));
}

TEST_F(HostStory, MissingStartPageShowsItsMessageAsALoadedPage) {
  writeApp("", "");
  // Only the start page is taken away; config.xml and the rest of what writeApp() made stay, so
  // the host starts normally and fails at the page alone.
  std::filesystem::remove(appDir / "www" / "index.html");
  launch();
  ASSERT_TRUE(waitUntil([&] {
    auto lines = logLines();
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Finished load of: ", 0) == 0; });
  })) << "the page the host loads from its text is reported as loaded";
  EXPECT_EQ(eval("document.body.textContent.trim()"), "ERROR: Start Page at 'www/index.html' was not found.");
}

}  // namespace
}  // namespace vyr::e2e
