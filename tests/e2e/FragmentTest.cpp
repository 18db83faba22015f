// A fragment-only navigation is decided before the host is asked (the web process waits for
// that decision) and performed again once the host allows it: the page moves to the fragment
// without reloading, and the host's page-load tracking sees no new load, also for a link to
// the fragment already shown.
#include <algorithm>
#include <filesystem>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

TEST_F(HostStory, FragmentLinkMovesWithinThePageWithoutReloading) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>
    <a id="jump" href="#part">jump</a><div style="height:3000px"></div><p id="part">part</p>
    <script>
      window.marker = 'same document';
      window.changes = 0;
      window.addEventListener('hashchange', function () { window.changes++; });
    </script></body></html>)");
  start();
  auto finishedLoads = [](const std::vector<std::string>& lines) {
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Finished load of:", 0) == 0; });
  };
  // start() may return before the first page's finish is logged: count from after it.
  ASSERT_TRUE(waitUntil([&] { return finishedLoads(logLines()) == 1; }, 5));
  auto loadsBefore = finishedLoads(logLines());
  eval("document.getElementById('jump').click(); 'clicked'");
  ASSERT_TRUE(waitFor("location.hash === '#part' && window.changes === 1")) << eval("location.href");
  EXPECT_EQ(eval("window.marker"), "same document");
  waitUntil([] { return false; }, 0.2);
  auto lines = logLines();
  EXPECT_EQ(finishedLoads(lines), loadsBefore);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Resetting plugins due to page load."), 1) << "no second page load";
}

TEST_F(HostStory, LinkToTheFragmentShownOnlyScrollsAndTheNextPageLoadsAsUsual) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>
    <a id="jump" href="#part">jump</a> <a id="next" href="next.html">next</a>
    <div style="height:3000px"></div><p id="part">part</p>
    <script>window.marker = 'same document';</script></body></html>)");
  writeFile("www/next.html", R"(<!DOCTYPE html><html><body>next</body></html>)");
  start();
  auto count = [&](const std::string& prefix) {
    auto lines = logLines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  ASSERT_TRUE(waitUntil([&] { return count("Finished load of:") == 1; }, 5));
  eval("document.getElementById('jump').click(); 'clicked'");
  ASSERT_TRUE(waitFor("location.hash === '#part'"));
  eval("window.scrollTo(0, 0); document.getElementById('jump').click(); 'clicked again'");
  ASSERT_TRUE(waitFor("window.scrollY > 1000")) << "the second click scrolls to the fragment again";
  waitUntil([] { return false; }, 0.2);
  EXPECT_EQ(eval("window.marker"), "same document");
  EXPECT_EQ(count("Resetting plugins due to page load."), 1) << "no second page load";

  eval("document.getElementById('next').click(); 'next'");
  ASSERT_TRUE(waitUntil([&] { return count("Finished load of:") == 2; }, 5));
  EXPECT_EQ(count("VYRWebViewDelegate: Navigation started when state="), 0);
  EXPECT_EQ(count("Failed to load webpage with error:"), 0);
}

// A start page with a fragment, a query, or both loads as any start page, and the page sees
// its own location.
struct StartPage {
  std::string src;
  std::string hash;
};
void PrintTo(const StartPage& page, std::ostream* out) { *out << page.src; }

class FragmentStartPage : public HostStory, public ::testing::WithParamInterface<StartPage> {};

TEST_P(FragmentStartPage, LoadsAndThePageSeesItsHash) {
  const std::string page = R"(<!DOCTYPE html><html><head><script src="PREFIXveyra.js"></script></head><body>
    <script>window.hashAtLoad = location.hash;</script></body></html>)";
  auto withPrefix = [&](const std::string& prefix) { return std::string(page).replace(page.find("PREFIX"), 6, prefix); };
  writeApp("<content src=\"" + GetParam().src + "\" />", withPrefix(""));
  std::filesystem::create_directories(appDir / "www" / "sub");
  writeFile("www/sub/page.html", withPrefix("../"));
  start();
  EXPECT_EQ(eval("window.hashAtLoad"), GetParam().hash);
  // The page may run its script before the host has logged its load.
  std::string shown = "Finished load of: file://" + (appDir / "www" / GetParam().src).string();
  ASSERT_TRUE(waitUntil([&] {
    auto seen = logLines();
    return std::find(seen.begin(), seen.end(), shown) != seen.end();
  }, 5)) << ::testing::PrintToString(logLines());
  auto lines = logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Resetting plugins due to page load."), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FragmentStartPage,
                         ::testing::Values(StartPage{"index.html#top", "#top"}, StartPage{"index.html#/a/b?c=d", "#/a/b?c=d"},
                                           StartPage{"index.html?x=1#y", "#y"}, StartPage{"sub/page.html#z", "#z"}));

}  // namespace
}  // namespace vyr::e2e
