// A fragment-only navigation is decided before the host is asked (the web process waits for
// that decision) and performed again once the host allows it: the page moves to the fragment
// without reloading, and the host's page-load tracking sees no new load.
#include <algorithm>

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

}  // namespace
}  // namespace vyr::e2e
