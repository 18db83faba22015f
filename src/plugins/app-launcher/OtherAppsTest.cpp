/*
 * Calls the AppAvailability and AppLauncher services as a page would, on a simulated platform, and
 * compares what each callback was told with what was really opened. Each test starts the app first
 * and then sets the schemes other apps open, the leave stored per scheme and the user's gesture,
 * because a start depends on all three while a check depends on the scheme alone.
 */
#include <gtest/gtest.h>

#include "plugins/testing/SharingTestSupport.h"

namespace vyr {
namespace {

class OtherAppsTest : public testing::SharingServicesTest {};

TEST_F(OtherAppsTest, CheckAndStartAnswerWhetherAnAppOpensTheUrl) {
  start();
  sim->app().otherAppSchemes = {"twitter", "file"};
  sim->userDefaults().setObject("VYROpenUrlSchemeAllowed.twitter", true);  // the user allowed it earlier
  struct Row {
    Value url;
    bool opens;
  };
  const Row rows[] = {{"twitter://user?id=1", true}, {"TWITTER://x", true}, {"unknown://x", false},
                      {"file:///etc/passwd", false},   {"not a url", false},   {nullptr, false}};
  for (const auto& row : rows) {
    // The ids A, C and S come back in each row, so old answers and old openings are dropped before
    // they could be counted again.
    page().forgetHistory();
    sim->app().openedInOtherApps.clear();
    const std::string expected = row.opens ? "1 true" : "9 false";
    call("AppAvailability", "A", "checkAvailability", {row.url});
    call("AppLauncher", "C", "check", {row.url});
    web().userGesture();  // the page starts it from the user's click
    call("AppLauncher", "S", "start", {row.url});
    auto shown = row.url.isString() ? row.url.asString() : "null";
    EXPECT_EQ(answer("A"), expected) << shown;
    EXPECT_EQ(answer("C"), expected) << shown;
    EXPECT_EQ(answer("S"), expected) << shown;
    EXPECT_EQ(sim->app().openedInOtherApps.size(), row.opens ? 1u : 0u) << shown;
  }
}

TEST_F(OtherAppsTest, StartAnswersFalseWhenTheOpeningFails) {
  start();
  sim->app().otherAppSchemes = {"broken"};
  // A failing scheme still counts as openable: the check says yes, and the start gets its false
  // later, from the hand-over's completion.
  sim->app().failingSchemes = {"broken"};
  sim->userDefaults().setObject("VYROpenUrlSchemeAllowed.broken", true);
  web().userGesture();
  call("AppLauncher", "C", "check", {"broken://x"});
  call("AppLauncher", "S", "start", {"broken://x"});
  EXPECT_EQ(answer("C"), "1 true");
  EXPECT_EQ(answer("S"), "9 false");
}

// Starting another program needs the user: one start per gesture (a loop of fifty starts one),
// the first of a scheme asks, and the answer is kept for the app and the scheme; a web address
// the whitelist refuses never goes to the browser.
TEST_F(OtherAppsTest, StartNeedsAGestureOfTheUserAndTheirLeaveForTheScheme) {
  app.config(declaredFeatures() + R"(<access origin="https://allowed.example"/>)");
  start();
  sim->app().otherAppSchemes = {"r1probe", "https"};
  call("AppLauncher", "S0", "start", {"r1probe:x"});
  EXPECT_EQ(answer("S0"), "9 false") << "no gesture at all";
  EXPECT_TRUE(logged("Not handed to another program, no gesture of the user asked for it: r1probe:x"));

  web().userGesture();
  // L0 uses up the gesture and waits for the dialog; L1 to L49 find none left and are answered
  // false.
  for (int i = 0; i < 50; ++i) call("AppLauncher", "L" + std::to_string(i), "start", {"r1probe:x"});
  ASSERT_EQ(sim->dialogs().visible().size(), 1u);
  EXPECT_EQ(sim->dialogs().visible().front()->message, "Let this app open r1probe: links with another program?");
  EXPECT_TRUE(sim->app().openedInOtherApps.empty()) << "nothing before the user answers";
  ASSERT_TRUE(sim->dialogs().pressButton(1));
  sim->loop().drain();
  EXPECT_EQ(sim->app().openedInOtherApps, std::vector<std::string>{"r1probe:x"});
  EXPECT_EQ(answer("L0"), "1 true");
  for (int i = 1; i < 50; ++i) EXPECT_EQ(answer("L" + std::to_string(i)), "9 false") << i;

  web().userGesture();
  call("AppLauncher", "S1", "start", {"r1probe:again"});
  EXPECT_EQ(answer("S1"), "1 true") << "asked once per scheme";
  EXPECT_TRUE(sim->dialogs().visible().empty());

  web().userGesture();
  call("AppLauncher", "W1", "start", {"https://refused.example/secret"});
  EXPECT_EQ(answer("W1"), "9 false");
  EXPECT_TRUE(sim->dialogs().visible().empty());
  // The two are r1probe:x and r1probe:again; the refused web address added nothing.
  EXPECT_EQ(sim->app().openedInOtherApps.size(), 2u);

  // With the stored leave gone the scheme asks again, and this time the refusal is stored, as
  // false and not as a missing entry.
  sim->userDefaults().removeObject("VYROpenUrlSchemeAllowed.r1probe");
  web().userGesture();
  call("AppLauncher", "P2", "start", {"r1probe:p"});
  ASSERT_TRUE(sim->dialogs().pressButton(0));  // Don't Allow
  sim->loop().drain();
  EXPECT_EQ(answer("P2"), "9 false");
  EXPECT_EQ(sim->userDefaults().objectForKey("VYROpenUrlSchemeAllowed.r1probe"), std::optional<Value>(false));
}

}  // namespace
}  // namespace vyr
