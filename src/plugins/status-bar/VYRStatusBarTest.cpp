/*
 * Runs the status bar service inside an app on a simulated phone and compares the bar, the web
 * view's frame, the background view, the page's callbacks and the log with what each call should
 * leave behind. A test starts the app with a configuration, then acts either as the page, through
 * `call`, or as the platform, by changing the simulated bar or turning the device. Changes made
 * outside `call` are followed by a drain of the loop before the page's events are read. The last
 * test needs no app: it feeds frames straight to the rule that turns landscape frames.
 */
#include "plugins/status-bar/VYRStatusBar.h"

#include <ostream>

#include "host/testing/HostTestFixture.h"
#include "plugins/status-bar/StatusBarRules.h"

namespace vyr::platform {
// Googletest finds these printers by the argument's namespace, so they must stay in
// `vyr::platform`; elsewhere a failed comparison would no longer print the numbers in this form.
void PrintTo(const Rect& r, std::ostream* os) { *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")"; }
void PrintTo(const Color& c, std::ostream* os) { *os << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")"; }
}  // namespace vyr::platform

namespace vyr {
namespace {

using platform::Color;
using platform::Rect;
using platform::StatusBarStyle;
using testing::ServiceTest;

// The simulated phone: a 375 x 667 screen with a 20-point bar, system 9.3.
class VYRStatusBarTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    declareService<VYRStatusBar>("StatusBar", "VYRStatusBar");
  }
  // The app starts with the service loaded at start-up and these preferences.
  void startWith(const std::string& preferences = "", sim::SimDeviceFacts device = {}) {
    // The `onload` parameter has the service running before the page makes its first call, so
    // preferences can be checked straight after the start. The preferences are plain XML appended
    // to the same configuration.
    app.config(declaredFeatures() + R"(<feature name="StatusBar"><param name="onload" value="true"/></feature>)" + preferences);
    start(device);
  }
  // The cast is unchecked: it holds only because `SetUp` declares "StatusBar" with this class. The
  // app must have been started first.
  VYRStatusBar& service() { return static_cast<VYRStatusBar&>(*vc->getCommandInstance("StatusBar")); }
  sim::SimStatusBar& bar() { return sim->app().bar; }
  // Dereferences the service's view without a check, so call it only where a background view has
  // been made, as after a start with overlaying switched off.
  sim::SimView& background() { return static_cast<sim::SimView&>(*service().statusBarBackgroundView()); }
  // A view that was taken out of the container's view and one that is merely hidden both count as
  // off screen, so the tests don't depend on which way the service chooses.
  bool backgroundOnScreen() { return background().superview() == vc->view().get() && !background().isHidden(); }
  // What the page heard on the events callback.
  std::vector<std::string> events(const std::string& id) {
    // Each event must be a success that keeps its callback, as one `_ready` call has to serve for
    // all later events. The result is the JSON texts in the order heard, so a shown bar reads
    // `true` and a hidden one `false`.
    std::vector<std::string> heard;
    for (const auto& answer : answers(id)) {
      EXPECT_EQ(answer.status, 1);
      EXPECT_TRUE(answer.keepCallback) << answer.messageJson;
      heard.push_back(answer.messageJson);
    }
    return heard;
  }
};

TEST_F(VYRStatusBarTest, ThePageHearsTheBarShownOrHiddenByWhoeverDoesItUntilItsNextPage) {
  startWith();
  call("StatusBar", "SB1", "_ready");
  EXPECT_EQ(events("SB1"), (std::vector<std::string>{"true"}));

  call("StatusBar", "null", "hide");
  call("StatusBar", "null", "hide");  // hidden already: nothing happens
  // Set on the bar itself, past the service, so the page can hear of it only through the service's
  // observing of the bar.
  bar().setHidden(false);  // another service shows it
  sim->loop().drain();
  bar().setHidden(true);  // the platform hides it
  sim->loop().drain();
  call("StatusBar", "null", "show");
  call("StatusBar", "null", "show");
  // Seven steps give five events: `_ready` answers `true` at once, the first hide gives `false`,
  // the outside show `true`, the outside hide `false` and the first show `true`. The repeated hide
  // and show change nothing and add nothing.
  EXPECT_EQ(events("SB1"), (std::vector<std::string>{"true", "false", "true", "false", "true"}));

  // Loading the same request again counts as a new page, which makes the service forget the
  // callback id. The bar hidden next must therefore leave SB1 at five events, and SB2 starts with
  // `false` because the bar is hidden by then.
  web().loadRequest(web().currentRequest());
  sim->loop().drain();
  bar().setHidden(true);
  sim->loop().drain();
  EXPECT_EQ(events("SB1").size(), 5u) << "a new page asks again";
  call("StatusBar", "SB2", "_ready");
  EXPECT_EQ(events("SB2"), (std::vector<std::string>{"false"}));
}

TEST_F(VYRStatusBarTest, ATapOnTheBarReachesThePageAndScrollsNothing) {
  // Configured without `onload`, unlike `startWith`, so the first tap meets the platform's own
  // behaviour; the `_ready` call further down brings the service in.
  app.config(declaredFeatures());
  start();
  auto& scroll = web().ownScrollView();
  scroll.pageScrolls({0, 300});
  sim->app().tapStatusBar();
  EXPECT_EQ(scroll.contentOffset(), (platform::Point{0, 0})) << "without the service a tap scrolls the page to its top";

  call("StatusBar", "SB1", "_ready");
  scroll.pageScrolls({0, 300});
  sim->app().tapStatusBar();
  sim->loop().drain();
  EXPECT_EQ(events("SB1"), (std::vector<std::string>{"true", R"({"type":"tap"})"}));
  EXPECT_EQ(scroll.contentOffset(), (platform::Point{0, 300}));
}

TEST_F(VYRStatusBarTest, BesideTheBarTheWebViewStartsBelowItAndABackgroundViewFillsItsArea) {
  startWith(R"(<preference name="StatusBarOverlaysWebView" value="false"/>
               <preference name="StatusBarBackgroundColor" value="#FF0000"/>)");
  // The 20-point bar is taken off the top of the 667-point screen, which leaves 667 - 20 = 647 for
  // the web view.
  EXPECT_EQ(web().frame(), (Rect{0, 20, 375, 647}));
  EXPECT_TRUE(backgroundOnScreen());
  EXPECT_EQ(background().frame(), (Rect{0, 0, 375, 20}));
  EXPECT_EQ(background().backgroundColor, (Color{1, 0, 0, 1}));

  call("StatusBar", "null", "hide");
  // With the bar hidden there is no area to fill, so the web view takes the whole screen even
  // though overlaying is still off.
  EXPECT_EQ(web().frame(), (Rect{0, 0, 375, 667}));
  EXPECT_FALSE(backgroundOnScreen());
  call("StatusBar", "null", "show");
  EXPECT_EQ(web().frame(), (Rect{0, 20, 375, 647}));
  EXPECT_TRUE(backgroundOnScreen());

  call("StatusBar", "null", "overlaysWebView", {Value("yes")});  // a text counts as true
  EXPECT_EQ(web().frame(), (Rect{0, 0, 375, 667}));
  EXPECT_FALSE(backgroundOnScreen());
  call("StatusBar", "null", "overlaysWebView", {Value(false)});
  EXPECT_EQ(web().frame(), (Rect{0, 20, 375, 647}));
  EXPECT_TRUE(backgroundOnScreen());
}

// Each show used to move the web view down by the bar's height from where it was: after a hide
// by other means it lost the bar's height again every time.
TEST_F(VYRStatusBarTest, AShowAfterTheBarWasHiddenByOtherMeansLeavesTheWebViewBelowTheBarOnce) {
  startWith(R"(<preference name="StatusBarOverlaysWebView" value="false"/>)");
  for (int round = 0; round < 3; ++round) {
    bar().setHidden(true);
    call("StatusBar", "null", "show");
    // The same frame is expected after each round; a web view shifted from its current place would
    // start at 40, then 60, and shrink by as much.
    EXPECT_EQ(web().frame(), (Rect{0, 20, 375, 647})) << "round " << round;
    EXPECT_EQ(background().frame(), (Rect{0, 0, 375, 20}));
  }
}

TEST_F(VYRStatusBarTest, TurningTheDeviceKeepsTheWebViewBelowTheBarAndOverlayingFillsTheTurnedScreen) {
  startWith(R"(<preference name="StatusBarOverlaysWebView" value="false"/>)");
  sim->turnDevice(platform::kInterfaceOrientationLandscapeRight);
  // Turned, the screen is 667 wide and 375 high, so the web view keeps 375 - 20 = 355 and the
  // background view widens with the bar.
  EXPECT_EQ(web().frame(), (Rect{0, 20, 667, 355}));
  EXPECT_EQ(background().frame(), (Rect{0, 0, 667, 20}));
  // Swapping the screen's sides as well would give a portrait web view on a landscape screen.
  call("StatusBar", "null", "overlaysWebView", {Value(true)});
  EXPECT_EQ(web().frame(), (Rect{0, 0, 667, 375}));
  call("StatusBar", "null", "overlaysWebView", {Value(false)});
  EXPECT_EQ(web().frame(), (Rect{0, 20, 667, 355}));
  EXPECT_EQ(background().frame(), (Rect{0, 0, 667, 20}));
}

TEST_F(VYRStatusBarTest, BeforeSystem7TheWebViewAlwaysLiesUnderTheBar) {
  sim::SimDeviceFacts device;
  device.systemVersion = "6.1";
  startWith(R"(<preference name="StatusBarOverlaysWebView" value="false"/>)", device);
  // The preference asks for no overlaying, but on system 6.1 it has no effect. Visibility and
  // style are app-wide here too, although the information list says nothing about it.
  EXPECT_TRUE(service().statusBarOverlaysWebView());
  EXPECT_FALSE(service().viewControllerBasedStatusBarAppearance());
  EXPECT_EQ(web().frame(), (Rect{0, 0, 375, 667}));
}

TEST_F(VYRStatusBarTest, StylesAndVisibilityGoThroughTheContainerOrTheWholeApp) {
  struct Mode {
    const char* info;
    bool perContainer;
  };
  struct Row {
    const char* action;
    StatusBarStyle style;
  };
  // A missing key counts as true, so only an explicit false selects the app-wide way.
  for (const Mode& mode : {Mode{"", true}, Mode{"<key>UIViewControllerBasedStatusBarAppearance</key><true/>", true},
                           Mode{"<key>UIViewControllerBasedStatusBarAppearance</key><false/>", false}}) {
    SCOPED_TRACE(mode.info);
    app.info(mode.info);
    // Drops the previous round's platform so that no style or hidden bar carries over. The
    // information list is written before the new start, as the mode is expected to be in place
    // once the app runs.
    sim.reset();
    startWith(R"(<preference name="StatusBarStyle" value="BlackOpaque"/>)");
    EXPECT_EQ(service().viewControllerBasedStatusBarAppearance(), mode.perContainer);
    EXPECT_EQ(bar().style(), StatusBarStyle::BlackOpaque);
    // `styleBlackTranslucent` ends as `LightContent`, while `styleBlackOpaque` keeps a style of
    // its own.
    for (const Row& row : {Row{"styleDefault", StatusBarStyle::Default}, Row{"styleLightContent", StatusBarStyle::LightContent},
                           Row{"styleBlackOpaque", StatusBarStyle::BlackOpaque}, Row{"styleBlackTranslucent", StatusBarStyle::LightContent}}) {
      call("StatusBar", "null", row.action);
      EXPECT_EQ(bar().style(), row.style) << row.action;
      // The bar shows the style in either mode; what differs is the route. The container's answer
      // is filled only in the per-container mode and must stay empty when the style is set
      // app-wide.
      EXPECT_EQ(vc->sb_statusBarStyle, mode.perContainer ? std::optional(row.style) : std::nullopt) << row.action;
    }
    call("StatusBar", "null", "hide");
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(vc->sb_hideStatusBar, mode.perContainer ? std::optional(true) : std::nullopt);
    call("StatusBar", "null", "show");
    EXPECT_FALSE(bar().isHidden());
  }
}

TEST_F(VYRStatusBarTest, ColoursComeFromTheFixedNamesOrSixHexDigitsAndBadOnesAreRefusedPlainly) {
  startWith(R"(<preference name="StatusBarOverlaysWebView" value="false"/>)");
  struct Row {
    const char* action;
    Value argument;
    std::optional<Color> made;  // none: the colour stays as it was
  };
  // Differs from each colour expected below, so a refused colour that leaves the view alone can't
  // be mistaken for one that was applied.
  const Color before{0.2, 0.4, 0.6, 1};
  // Hex digits may be of either case: "#00ff80" gives green 255/255 and blue 128/255. Names must
  // match exactly, so "Red" is refused though "red" is known.
  const Row rows[] = {
      {"backgroundColorByHexString", Value("#FF0000"), Color{1, 0, 0, 1}},
      {"backgroundColorByHexString", Value("#00ff80"), Color{0, 1, 128 / 255.0, 1}},
      {"backgroundColorByHexString", Value(5), Color::black()},  // not a text: "#000000"
      {"backgroundColorByHexString", Value("FF0000"), std::nullopt},
      {"backgroundColorByHexString", Value("#F00"), std::nullopt},
      {"backgroundColorByHexString", Value("#FF0000AA"), std::nullopt},  // read on, it would be blue
      {"backgroundColorByHexString", Value("#FF00G0"), std::nullopt},
      {"backgroundColorByName", Value("red"), Color{1, 0, 0, 1}},
      {"backgroundColorByName", Value("darkGray"), Color{1 / 3.0, 1 / 3.0, 1 / 3.0, 1}},
      {"backgroundColorByName", Value("clear"), Color{0, 0, 0, 0}},
      {"backgroundColorByName", Value(), Color::black()},  // not a text: "black"
      {"backgroundColorByName", Value("chartreuse"), std::nullopt},
      {"backgroundColorByName", Value("colorWithRed:green:blue:alpha:"), std::nullopt},
      {"backgroundColorByName", Value("Red"), std::nullopt},
  };
  int n = 0;
  for (const Row& row : rows) {
    std::string id = "C" + std::to_string(++n);
    SCOPED_TRACE(id + " " + row.action);
    // Painted directly on the view and repeated for each row, so one row's colour can't pass for
    // the next row's result. Clearing the log likewise makes the line count below belong to this
    // row alone.
    background().setBackgroundColor(before);
    sim->clearLog();
    call("StatusBar", id, row.action, {row.argument});
    EXPECT_EQ(background().backgroundColor, row.made.value_or(before));
    auto answer = answers(id);
    ASSERT_EQ(answer.size(), 1u);
    // An accepted colour answers 1 and logs nothing; a refused one answers 9 and logs exactly one
    // line.
    EXPECT_EQ(answer[0].status, row.made ? 1 : 9);
    EXPECT_EQ(sim->logLines().size(), row.made ? 0u : 1u);
  }
  sim->clearLog();
  call("StatusBar", "null", "backgroundColorByHexString", {Value("#F00")});
  call("StatusBar", "null", "backgroundColorByName", {Value("chartreuse")});
  EXPECT_EQ(sim->logLines(),
            (std::vector<std::string>{"StatusBar: \"#F00\" is no colour: give \"#\" and six hexadecimal digits (#RRGGBB)",
                                      "StatusBar: no colour is named \"chartreuse\" (known: black, darkGray, lightGray, white, "
                                      "gray, red, green, blue, cyan, yellow, magenta, orange, purple, brown, clear)"}));
}

TEST_F(VYRStatusBarTest, ANamedColourIsNotKeptForTheNextBackgroundViewAndABadPreferenceIsLogged) {
  startWith(R"(<preference name="StatusBarOverlaysWebView" value="false"/>
               <preference name="StatusBarBackgroundColor" value="0000FF"/>)");
  // The preference lacks its "#", so it is logged and the view is left with no colour at all
  // rather than a default one.
  EXPECT_FALSE(background().backgroundColor);
  EXPECT_TRUE(logged("StatusBar: preference StatusBarBackgroundColor: \"0000FF\" is no colour: give \"#\" and six hexadecimal "
                     "digits (#RRGGBB)"));
  // The hex colour is kept for later views, while the name only paints the present one. The view
  // thus turns red, and after overlaying is switched on and off again the background is back to
  // blue.
  call("StatusBar", "null", "backgroundColorByHexString", {Value("#0000FF")});
  call("StatusBar", "null", "backgroundColorByName", {Value("red")});
  EXPECT_EQ(background().backgroundColor, (Color{1, 0, 0, 1}));
  call("StatusBar", "null", "overlaysWebView", {Value(true)});
  call("StatusBar", "null", "overlaysWebView", {Value(false)});
  EXPECT_EQ(background().backgroundColor, (Color{0, 0, 1, 1}));
}

TEST(StatusBarRulesTest, LandscapeFramesNarrowerThanHighAreTurned) {
  struct Row {
    Rect frame;
    int orientation;
    Rect expected;
  };
  // In orientations 3 and 4 a 20 by 480 frame becomes 480 by 20 at the origin, even when it
  // started at x 300. A frame already wider than high stays as it is, and so does a narrow one in
  // orientations 1 and 2.
  for (const Row& row : {Row{{0, 0, 20, 480}, 3, {0, 0, 480, 20}}, Row{{300, 0, 20, 480}, 4, {0, 0, 480, 20}},
                         Row{{0, 0, 480, 20}, 3, {0, 0, 480, 20}}, Row{{0, 0, 20, 480}, 1, {0, 0, 20, 480}},
                         Row{{0, 0, 20, 480}, 2, {0, 0, 20, 480}}})
    EXPECT_EQ(invertFrameIfNeeded(row.frame, row.orientation), row.expected) << row.orientation;
}

}  // namespace
}  // namespace vyr
