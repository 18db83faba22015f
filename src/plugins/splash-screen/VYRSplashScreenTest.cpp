/*
 * Runs the splash screen service on a simulated device and checks the two rule functions directly.
 * A fixture test adds any files it needs, starts an app with given preferences, then drives the
 * page, the clock or the device and reads the cover back. Several tests keep their own pointer to
 * the cover, so its alpha and removal count can still be read after it has left the view. The rule
 * tests work from plain tables and start no app.
 */
#include "plugins/splash-screen/VYRSplashScreen.h"

#include <numbers>

#include "host/testing/HostTestFixture.h"
#include "media/CodecFormats.h"
#include "media/testing/TestPictures.h"
#include "plugins/splash-screen/SplashRules.h"

namespace vyr {
namespace {

using platform::ActivityIndicatorStyle;
using platform::InterfaceIdiom;
using platform::Rect;

// The default system, 9.3, keeps the layout clear of the shift by the status bar that applies
// before 7.0.
sim::SimDeviceFacts deviceWith(InterfaceIdiom idiom, double width, double height, std::string system = "9.3") {
  sim::SimDeviceFacts facts;
  facts.idiom = idiom;
  facts.screen = {0, 0, width, height};
  facts.systemVersion = std::move(system);
  return facts;
}

const char* kPortraitOnly = R"(<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string></array>)";
// With both kinds supported the current orientation decides the image; kPortraitOnly fixes it to
// portrait.
const char* kBothKinds = R"(<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string>
    <string>UIInterfaceOrientationLandscapeRight</string></array>)";

class SplashScreenTest : public testing::ServiceTest {
 protected:
  // The app declares the splash among its start-up services, with these preferences.
  void startApp(const std::string& preferences, sim::SimDeviceFacts device = {}, const std::string& info = kPortraitOnly,
                bool completeFirstLoad = true) {
    VYRServiceRegistry::shared().add<VYRSplashScreen>("VYRSplashScreen");
    // The onload parameter has the service created at start-up, so the cover is up before the page
    // sends a command.
    app.config(R"(<feature name="SplashScreen"><param name="ios-package" value="VYRSplashScreen"/><param name="onload" value="true"/></feature>)" +
               preferences);
    app.info(info);
    install(device);
    if (!completeFirstLoad) {
      vc = VYRViewController::create();
      vc->viewDidLoad();
      // Turned off before the loop is drained, so the first load stays open and the test itself
      // reports its start, finish or failure.
      web().autoCompleteLoads = false;
      sim->loop().drain();
      return;
    }
    start();
  }
  // A launch image of that size in pixels, in the bundle's top folder.
  void launchImage(const std::string& file, int width, int height) {
    // Pixels, not points: a file ending in @2x must be twice the point size in each direction.
    auto png = media::encodePngBitmap(media::test::gradientBitmap(width, height));
    app.file(file, std::string(png->begin(), png->end()));
  }
  sim::SimView& view() { return static_cast<sim::SimView&>(*vc->view()); }
  std::shared_ptr<sim::SimLaunchCover> cover() { return view().visibleCover(); }
  void hide() { call("SplashScreen", "Splash1", "hide"); }
  void show() { call("SplashScreen", "Splash2", "show"); }
};

// The first load is held open to catch the cover before the page is there. The default device
// measures 375 by 667, hence the spinner's centre and the refused rotation.
TEST_F(SplashScreenTest, WithoutPreferencesTheCoverShowsAGraySpinnerAndGoesAtOnceWhenThePageHasLoaded) {
  startApp("", {}, kPortraitOnly, false);
  auto shown = cover();
  ASSERT_TRUE(shown);
  EXPECT_FALSE(view().userInteractionEnabled());
  EXPECT_EQ(shown->spinnerStyle, ActivityIndicatorStyle::Gray);
  EXPECT_EQ(shown->spinnerCenter, (platform::Point{375 / 2.0, 667 / 2.0}));
  EXPECT_EQ(vc->shouldAutorotate(), false);

  web().reportStart();
  web().reportFinish();
  sim->loop().drain();
  EXPECT_FALSE(cover());
  EXPECT_EQ(shown->alphaSeconds, 0);
  EXPECT_EQ(shown->removals, 1);
  EXPECT_TRUE(view().userInteractionEnabled());
  EXPECT_TRUE(vc->shouldAutorotate());
}

TEST_F(SplashScreenTest, WithoutAutoHideTheCoverStaysUntilThePageHidesIt) {
  // The first load finishes inside startApp, so the cover asserted next has outlived a page load.
  startApp(R"(<preference name="AutoHideSplashScreen" value="false"/>)");
  ASSERT_TRUE(cover());
  hide();
  EXPECT_FALSE(cover());
  EXPECT_TRUE(view().userInteractionEnabled());
}

// Preference names are written in mixed case while the plugin asks for them in lower case. Values
// keep their case, so WHITE matches no style and leaves the gray default.
TEST_F(SplashScreenTest, SpinnerStyleAndPresenceFollowThePreferences) {
  struct Case {
    const char* preferences;
    std::optional<ActivityIndicatorStyle> spinner;
  } cases[] = {
      {R"(<preference name="TopActivityIndicator" value="whiteLarge"/>)", ActivityIndicatorStyle::WhiteLarge},
      {R"(<preference name="TopActivityIndicator" value="white"/>)", ActivityIndicatorStyle::White},
      {R"(<preference name="TopActivityIndicator" value="WHITE"/>)", ActivityIndicatorStyle::Gray},
      {R"(<preference name="ShowSplashScreenSpinner" value="false"/>)", std::nullopt},
  };
  for (const auto& c : cases) {
    startApp(std::string(R"(<preference name="AutoHideSplashScreen" value="false"/>)") + c.preferences);
    ASSERT_TRUE(cover()) << c.preferences;
    EXPECT_EQ(cover()->spinnerStyle, c.spinner) << c.preferences;
    // Ends this case's simulation, so the next startApp sets up its own.
    sim.reset();
  }
}

// A duration alone starts no fade: the second case sets 2 seconds and still goes at once. With
// fading on, 0.25 is the default and 1.5 replaces it.
TEST_F(SplashScreenTest, HidingFadesOnlyWhenAskedAndRemovesTheCoverWhenTheFadeEnds) {
  struct Case {
    const char* preferences;
    double fadeSeconds;
  } cases[] = {
      {"", 0},
      {R"(<preference name="FadeSplashScreenDuration" value="2"/>)", 0},
      {R"(<preference name="FadeSplashScreen" value="true"/>)", 0.25},
      {R"(<preference name="FadeSplashScreen" value="true"/><preference name="FadeSplashScreenDuration" value="1.5"/>)", 1.5},
  };
  for (const auto& c : cases) {
    startApp(std::string(R"(<preference name="AutoHideSplashScreen" value="false"/>)") + c.preferences);
    auto shown = cover();
    ASSERT_TRUE(shown) << c.preferences;
    hide();
    EXPECT_EQ(shown->alphaSeconds, c.fadeSeconds) << c.preferences;
    if (c.fadeSeconds > 0) {
      EXPECT_EQ(shown->alpha, 0) << c.preferences;
      // Stops 0.01 seconds short of the end, at 1.49 in the last case, where the cover must still
      // be up; the next step reaches the end.
      sim->loop().advance(c.fadeSeconds - 0.01);
      EXPECT_EQ(cover(), shown) << "still fading: " << c.preferences;
      sim->loop().advance(0.01);
    }
    EXPECT_FALSE(cover()) << c.preferences;
    EXPECT_TRUE(view().userInteractionEnabled()) << c.preferences;
    sim.reset();
  }
}

TEST_F(SplashScreenTest, ShowWhenShownAndHideWhenHiddenDoNothing) {
  startApp(R"(<preference name="AutoHideSplashScreen" value="false"/>)");
  show();
  // The list of covers keeps removed ones, so its size is the number created: still 1 after a
  // repeated show, and 2 once a show follows a hide.
  EXPECT_EQ(view().covers().size(), 1u);
  hide();
  hide();
  ASSERT_EQ(view().covers().size(), 1u);
  EXPECT_EQ(view().covers()[0]->removals, 1);
  show();
  EXPECT_EQ(view().covers().size(), 2u);
  EXPECT_TRUE(cover());
}

TEST_F(SplashScreenTest, AShowDuringAFadeCallsTheFadeOffAndTheCoverStays) {
  startApp(R"(<preference name="AutoHideSplashScreen" value="false"/><preference name="FadeSplashScreen" value="true"/>)");
  auto shown = cover();
  hide();
  // The fade would end at 0.25 seconds. The show comes at 0.1, and the advance to 1.1 lets the
  // outdated end run while the cover is up.
  sim->loop().advance(0.1);
  show();
  EXPECT_EQ(shown->alpha, 1);
  sim->loop().advance(1);
  EXPECT_EQ(cover(), shown);
  EXPECT_FALSE(view().userInteractionEnabled());
  // The splash counts as shown: the next hide takes the cover away.
  hide();
  sim->loop().advance(0.25);
  EXPECT_FALSE(cover());
  EXPECT_EQ(shown->removals, 1);
}

// With fades of 1 second, the first would end at 1.0 and the second, begun at 0.5, ends at 1.5.
// The checks fall at 1.1 and 1.6, just after each of these moments.
TEST_F(SplashScreenTest, OverlappingFadesRemoveTheCoverOnce) {
  startApp(R"(<preference name="AutoHideSplashScreen" value="false"/><preference name="FadeSplashScreen" value="true"/>
              <preference name="FadeSplashScreenDuration" value="1"/>)");
  auto shown = cover();
  hide();
  sim->loop().advance(0.5);
  show();
  hide();
  sim->loop().advance(0.6);
  EXPECT_EQ(cover(), shown) << "the first fade was called off";
  sim->loop().advance(0.5);
  EXPECT_FALSE(cover());
  EXPECT_EQ(shown->removals, 1);
  EXPECT_EQ(view().covers().size(), 1u);
}

TEST_F(SplashScreenTest, AFailedFirstLoadWithoutErrorPageTakesTheCoverAway) {
  // No ErrorUrl is set, so no page will follow that could hide the cover and the plugin has to do
  // it itself.
  startApp("", {}, kPortraitOnly, false);
  ASSERT_TRUE(cover());
  web().reportStart();
  web().reportFailure({"NSURLErrorDomain", -1004, "Could not connect"});
  sim->loop().drain();
  EXPECT_FALSE(cover());
  EXPECT_TRUE(view().userInteractionEnabled());
}

TEST_F(SplashScreenTest, AFailedFirstLoadWithAnErrorPageKeepsTheCoverUntilThatPageLoads) {
  app.file("www/error.html", "<html>error</html>");
  startApp(R"(<preference name="ErrorUrl" value="error.html"/>)", {}, kPortraitOnly, false);
  web().reportStart();
  web().reportFailure({"NSURLErrorDomain", -1004, "Could not connect"});
  sim->loop().drain();
  ASSERT_TRUE(cover());
  // This second start and finish stand for the error page, whose load sets off the usual automatic
  // hiding.
  web().reportStart();
  web().reportFinish();
  sim->loop().drain();
  EXPECT_FALSE(cover());
}

// The longer side picks the class: phones of 568 and 667 refuse, while the 736 phone and the
// tablet keep the container's own setting. The check after hiding proves that the refusal is not
// left behind.
TEST_F(SplashScreenTest, RotationIsRefusedWhileTheCoverShowsExceptOnTabletsAndTheLargestPhones) {
  struct Case {
    sim::SimDeviceFacts device;
    bool rotatesWhileShown;
  } cases[] = {
      {deviceWith(InterfaceIdiom::Phone, 320, 568), false},
      {deviceWith(InterfaceIdiom::Phone, 375, 667), false},
      {deviceWith(InterfaceIdiom::Phone, 414, 736), true},
      {deviceWith(InterfaceIdiom::Pad, 768, 1024), true},
  };
  for (const auto& c : cases) {
    startApp(R"(<preference name="AutoHideSplashScreen" value="false"/>)", c.device);
    EXPECT_EQ(vc->shouldAutorotate(), c.rotatesWhileShown) << c.device.screen.height;
    hide();
    EXPECT_TRUE(vc->shouldAutorotate()) << c.device.screen.height;
    sim.reset();
  }
}

TEST_F(SplashScreenTest, TheLaunchImageIsChosenByTheNamingRulesAndLaidOutToFillTheView) {
  // Only the @2x file exists, so the search has to go past the plain name. Its 640 by 1136 pixels
  // count as 320 by 568 points, exactly the screen, so the frame stays unscaled.
  launchImage("Default-568h@2x.png", 640, 1136);
  startApp(R"(<preference name="AutoHideSplashScreen" value="false"/>)", deviceWith(InterfaceIdiom::Phone, 320, 568));
  ASSERT_TRUE(cover()->picture);
  EXPECT_EQ(cover()->pictureFrame, (Rect{0, 0, 320, 568}));
  EXPECT_EQ(cover()->rotation, 0);
  EXPECT_FALSE(logged("WARNING: The splashscreen image named Default-568h was not found"));
}

TEST_F(SplashScreenTest, AMissingLaunchImageLeavesTheCoverEmptyWithAWarning) {
  // A phone of 480 points gets no size suffix, so Splash.png only loses its extension and the name
  // looked for is Splash.
  startApp(R"(<preference name="AutoHideSplashScreen" value="false"/>)", deviceWith(InterfaceIdiom::Phone, 320, 480),
           std::string(kPortraitOnly) + "<key>UILaunchImageFile</key><string>Splash.png</string>");
  ASSERT_TRUE(cover());
  EXPECT_FALSE(cover()->picture);
  EXPECT_TRUE(cover()->spinnerStyle);
  EXPECT_TRUE(logged("WARNING: The splashscreen image named Splash was not found"));
}

TEST_F(SplashScreenTest, TurningATabletThatSupportsBothKindsSwitchesToTheLandscapeImage) {
  launchImage("Default-Portrait.png", 768, 1024);
  launchImage("Default-Landscape.png", 1024, 768);
  startApp(R"(<preference name="AutoHideSplashScreen" value="false"/>)", deviceWith(InterfaceIdiom::Pad, 768, 1024), kBothKinds);
  auto shown = cover();
  EXPECT_EQ(shown->pictureFrame, (Rect{0, 0, 768, 1024}));
  auto portrait = shown->picture;
  // The turn changes the wanted name from Default-Portrait to Default-Landscape. The cover stays
  // the same object and its picture is exchanged, not rotated, because tablets have an image for
  // each kind.
  sim->turnDevice(platform::kInterfaceOrientationLandscapeRight);
  EXPECT_NE(shown->picture, portrait);
  EXPECT_EQ(shown->pictureFrame, (Rect{0, 0, 1024, 768}));
  EXPECT_EQ(shown->rotation, 0);
}

TEST(SplashRulesTest, LaunchImageNames) {
  const std::string file = "Launch.png";
  // These masks are 2, 24 and 26. Only with 26 does the orientation column matter, and then only
  // for the 736 phone and the tablet.
  int portrait = 1 << 1, landscape = (1 << 3) | (1 << 4), both = portrait | landscape;
  auto phone = [](double longer) { return splashDeviceInfo(InterfaceIdiom::Phone, {0, 0, 300, longer}); };
  auto tablet = splashDeviceInfo(InterfaceIdiom::Pad, {0, 0, 768, 1024});
  // An app that supports one kind gets that kind even when the device is held the other way, and
  // an empty mask gives the tablet its portrait image.
  struct Case {
    const std::string* base;
    int orientation;
    int supported;
    SplashDeviceInfo device;
    const char* name;
  } cases[] = {
      {nullptr, 1, portrait, phone(480), "Default"},
      {&file, 1, portrait, phone(480), "Launch"},
      {nullptr, 3, both, phone(568), "Default-568h"},
      {nullptr, 1, both, phone(667), "Default-667h"},
      {nullptr, 1, both, phone(736), "Default-736h"},
      {nullptr, 4, both, phone(736), "Default-Landscape-736h"},
      {nullptr, 1, landscape, phone(736), "Default-Landscape-736h"},
      {nullptr, 3, portrait, phone(736), "Default-736h"},
      {&file, 1, landscape, tablet, "Launch-Landscape"},
      {nullptr, 1, both, tablet, "Default-Portrait"},
      {nullptr, 3, both, tablet, "Default-Landscape"},
      {nullptr, 3, portrait, tablet, "Default-Portrait"},
      {nullptr, 3, 0, tablet, "Default-Portrait"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(launchImageName(c.base, c.orientation, c.supported, c.device), c.name)
        << c.name << " orientation " << c.orientation << " mask " << c.supported;
}

TEST(SplashRulesTest, LayoutCoversTheViewKeepingProportions) {
  auto phone = splashDeviceInfo(InterfaceIdiom::Phone, {0, 0, 320, 568});
  auto tablet = splashDeviceInfo(InterfaceIdiom::Pad, {0, 0, 768, 1024});
  // The 160 by 800 picture has a ratio of 0.2 against the view's 0.563, so the width decides: 320
  // / 160 = 2 gives 320 by 1600. The empty picture must come through without a division by zero.
  struct Case {
    const char* what;
    media::Size image;
    int orientation;
    SplashDeviceInfo device;
    bool before7;
    Rect frame;
    double rotation;
  } cases[] = {
      {"the screen's size stays", {320, 568}, 1, phone, false, {0, 0, 320, 568}, 0},
      {"before 7.0, under the status bar", {320, 568}, 1, phone, true, {0, -20, 320, 568}, 0},
      {"wider than the view: by height", {640, 568}, 1, phone, false, {0, 0, 640, 568}, 0},
      {"square: by height", {100, 100}, 1, phone, false, {0, 0, 568, 568}, 0},
      {"narrow: by width", {160, 800}, 1, phone, false, {0, 0, 320, 1600}, 0},
      {"a phone in landscape turns the picture", {320, 568}, 3, phone, false, {0, 0, 568, 320}, std::numbers::pi / 2},
      {"a tablet never turns it", {768, 1024}, 3, tablet, false, {0, 0, 768, 1024}, 0},
      {"no picture", {0, 0}, 1, phone, false, {0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    // The view: 320 by 568 (the landscape phone case's screen is turned too).
    media::Size screen = c.orientation == 3 && !c.device.tablet ? media::Size{568, 320} : media::Size{320, 568};
    // The tablet's picture has exactly this size, so it must come back unchanged although the
    // orientation is landscape.
    if (c.device.tablet) screen = {768, 1024};
    // Screen and view are the same size in these cases; the 20 is the status bar height behind the
    // expected y of -20.
    SplashLayout layout = splashLayout(c.image, screen, screen, c.orientation, c.device, 20, c.before7);
    EXPECT_EQ(layout.frame, c.frame) << c.what;
    EXPECT_EQ(layout.rotation, c.rotation) << c.what;
  }
}

}  // namespace
}  // namespace vyr
