// The engine's user agent is read from the web view's settings, with no page loaded for it:
// that answer must be the one the view's pages then report, and the container's agent
// extends it.
#include "tests/e2e/E2eFixture.h"

#include "platform/Platform.h"

namespace vyr::e2e {
namespace {

TEST_F(HostStory, UserAgentToldWithoutAPageIsTheOneItsPagesReport) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body></body></html>)");
  start();
  auto base = platform->userDefaults().stringForKey("Veyra-User-Agent");
  ASSERT_TRUE(base && !base->empty());
  EXPECT_EQ(eval("navigator.userAgent").rfind(*base + " (", 0), 0u) << eval("navigator.userAgent");

  auto view = platform->application().createWebView({});
  std::string told = view->userAgent();
  view->loadHtmlString("<script>window.loaded = true;</script>", std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return view->evaluateScript("window.loaded === true") == "true"; }));
  EXPECT_EQ(view->evaluateScript("navigator.userAgent"), told);
}

}  // namespace
}  // namespace vyr::e2e
