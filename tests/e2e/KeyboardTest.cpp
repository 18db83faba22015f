// The keyboard service in the real engine: with scrolling off the page cannot scroll and sits
// at its top, on again it scrolls as before; close takes the focus from the field being edited.
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

TEST_F(HostStory, KeyboardStopsTheScrollingAndTakesTheFocus) {
  writeApp(R"(<feature name="Keyboard"><param name="ios-package" value="KivraKeyboard" /></feature>)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body style="margin:0">
             <input id="field"><div style="height:5000px">tall</div></body></html>)");
  start();
  eval("window.scrollTo(0, 400)");
  ASSERT_TRUE(waitFor("window.scrollY === 400")) << "the page does not scroll at all";

  eval("veyra.keyboard.disableScroll(true)");
  ASSERT_TRUE(waitFor("getComputedStyle(document.documentElement).overflow === 'hidden' && window.scrollY === 0"))
      << "overflow " << eval("getComputedStyle(document.documentElement).overflow") << ", at " << eval("window.scrollY");
  eval("veyra.keyboard.disableScroll(false)");
  ASSERT_TRUE(waitFor("getComputedStyle(document.documentElement).overflow === 'visible'"));
  eval("window.scrollTo(0, 300)");
  EXPECT_TRUE(waitFor("window.scrollY === 300")) << "scrolling is back";

  eval("document.getElementById('field').focus()");
  ASSERT_TRUE(waitFor("document.activeElement.id === 'field'"));
  eval("veyra.keyboard.close()");
  EXPECT_TRUE(waitFor("document.activeElement !== document.getElementById('field')"));
}

}  // namespace
}  // namespace vyr::e2e
