/*
 * Runs the keyboard plugin inside a simulated host: notifications are posted or actions called,
 * then the evaluated scripts and the state of the simulated web view are compared. Script checks
 * note how many scripts exist, act, and look only at those added since.
 */
#include "plugins/keyboard/KivraKeyboard.h"

#include <algorithm>

#include "host/NotificationCenter.h"
#include "host/testing/HostTestFixture.h"

namespace vyr {
namespace {

using testing::ServiceTest;

class KivraKeyboardTest : public ServiceTest {
 protected:
  void SetUp() override {
    // The base is set up first; the service and its configuration must then be in place before
    // start() reads them.
    ServiceTest::SetUp();
    declareService<KivraKeyboard>("Keyboard", "KivraKeyboard");
    app.config(declaredFeatures() + R"(<feature name="Keyboard"><param name="onload" value="true"/></feature>)");
    start();
  }
  KivraKeyboard& keyboard() { return static_cast<KivraKeyboard&>(*vc->getCommandInstance("Keyboard")); }
  sim::SimScrollView& scroll() { return static_cast<sim::SimScrollView&>(*web().scrollView()); }
  // A script as the command delegate hands it to the page.
  static std::string evaluated(const std::string& script) {
    // The wrapper is compared character for character, so its text has to match the command
    // delegate's exactly, spelling included.
    return "try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){" + script +
           "})}catch(e){console.log('exeption nativeEvalAndFetch : '+e);};";
  }
  // The scripts evaluated since `from`.
  std::vector<std::string> scriptsSince(std::size_t from) {
    // Scripts still queued must reach the web view before the list is read.
    sim->loop().drain();
    const auto& all = web().scripts();
    // The start is clamped to the list's size, so the iterator cannot pass the end. With from = 3
    // and five scripts, the last two are returned.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
};

TEST_F(KivraKeyboardTest, ThePageHearsTheKeyboardComeWithItsHeightAndGo) {
  // Fetching the instance makes sure the plugin exists and has subscribed before anything is
  // posted.
  keyboard();
  struct Row {
    double height;
    const char* shown;
  };
  // One whole and one fractional height: 216 must print without a decimal point, and 291.5 must
  // keep its fraction.
  for (const Row& row : {Row{216, "216"}, Row{291.5, "291.5"}}) {
    auto from = web().scripts().size();
    // The frame sits at the bottom of a screen 568 high, so its top is at 352 for a height of 216.
    // Only the height may appear in the script.
    NotificationCenter::defaultCenter().post("UIKeyboardWillShowNotification", platform::Rect{0, 568 - row.height, 320, row.height});
    EXPECT_EQ(scriptsSince(from),
              (std::vector<std::string>{
                  evaluated(std::string("veyra.plugins.Keyboard.isVisible = true; veyra.fireWindowEvent('native.keyboardshow', "
                                        "{ 'keyboardHeight': ") + row.shown + " }); "),
                  evaluated(std::string("veyra.fireWindowEvent('native.showkeyboard', { 'keyboardHeight': ") + row.shown +
                            " }); ")}));
  }
  auto from = web().scripts().size();
  NotificationCenter::defaultCenter().post("UIKeyboardWillHideNotification");
  EXPECT_EQ(scriptsSince(from),
            (std::vector<std::string>{
                evaluated("veyra.plugins.Keyboard.isVisible = false; veyra.fireWindowEvent('native.keyboardhide'); "),
                evaluated("veyra.fireWindowEvent('native.hidekeyboard'); ")}));
}

TEST_F(KivraKeyboardTest, TheAccessoryBarIsSwappedOnceEachWayAndArgumentlessCallsChangeNothing) {
  call("Keyboard", "K1", "hideKeyboardAccessoryBar", {true});
  // The second call repeats the stored value, so the reload count stays at 1.
  call("Keyboard", "K2", "hideKeyboardAccessoryBar", {true});
  EXPECT_EQ(web().browserViewClass, std::optional<std::string>("UIWebBrowserViewMinusAccessoryView"));
  EXPECT_EQ(web().inputViewReloads, 1);
  // Without an argument the setting stays true, so the next call with false is a real change and
  // brings the second reload.
  call("Keyboard", "K3", "hideKeyboardAccessoryBar");
  EXPECT_TRUE(keyboard().hideKeyboardAccessoryBarValue());
  call("Keyboard", "K4", "hideKeyboardAccessoryBar", {false});
  EXPECT_EQ(web().browserViewClass, std::optional<std::string>("UIWebBrowserView"));
  EXPECT_EQ(web().inputViewReloads, 2);
  EXPECT_TRUE(page().callbacks().empty()) << "no action answers";

  // Without a browser view the bar cannot change, but the setting is kept.
  web().browserViewClass.reset();
  call("Keyboard", "K5", "hideKeyboardAccessoryBar", {true});
  EXPECT_TRUE(keyboard().hideKeyboardAccessoryBarValue());
  // The plugin remembers what was asked, while the web view reports what it could really do.
  EXPECT_FALSE(web().hidesInputAccessoryView());
}

TEST_F(KivraKeyboardTest, ScrollingOffUndoesEveryMovementAndOnGivesTheWebViewsOwnDelegateBack) {
  // Counts the movements it hears, which shows who is the delegate at each moment.
  struct Recorder : platform::ScrollViewDelegate {
    int heard = 0;
    void scrollViewDidScroll(platform::ScrollView&) override { ++heard; }
  };
  // The test keeps its own reference for the whole run, because the hold remembers the delegate
  // only weakly and could not give it back otherwise.
  auto previous = std::make_shared<Recorder>();
  scroll().setScrollDelegate(previous);

  call("Keyboard", "K1", "disableScroll", {true});
  EXPECT_FALSE(scroll().isScrollEnabled());
  scroll().pageScrolls({0, 120});  // the page reveals a focused field
  EXPECT_EQ(scroll().contentOffset(), (platform::Point{0, 0}));
  // The hold replaces the delegate without forwarding, so the jump to 120 is undone unheard.
  EXPECT_EQ(previous->heard, 0);
  call("Keyboard", "K2", "disableScroll");
  EXPECT_TRUE(keyboard().disableScrollValue()) << "no argument, no change";

  call("Keyboard", "K3", "disableScroll", {false});
  EXPECT_TRUE(scroll().isScrollEnabled());
  EXPECT_EQ(scroll().scrollDelegate().lock(), previous);
  scroll().userScrolls({0, 80});
  EXPECT_EQ(scroll().contentOffset(), (platform::Point{0, 80}));
  // Exactly one: the movement to 80 is heard and left in place, and the earlier jump is not
  // reported afterwards.
  EXPECT_EQ(previous->heard, 1);
}

TEST_F(KivraKeyboardTest, CloseEndsEditingAndShowOnlySaysItCannot) {
  call("Keyboard", "K1", "close");
  EXPECT_EQ(web().editingEnded, 1);
  call("Keyboard", "K2", "show");
  EXPECT_TRUE(logged("Showing keyboard not supported in iOS due to platform limitations."));
  // Neither action answers the page; the log line is the only trace of show.
  EXPECT_TRUE(page().callbacks().empty());
}

}  // namespace
}  // namespace vyr
