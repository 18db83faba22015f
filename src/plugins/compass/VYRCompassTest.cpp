/*
 * Drives the compass plugin through page calls on a simulated platform and checks the answers
 * collected under each callback id. Headings and failures are delivered by hand, and the clock
 * moves only when a test advances it, so the idle time can be hit exactly. The helpers drain the
 * run loop after each delivery, so the checks that follow see its effects. Some tests also look at
 * the simulated source and at headingData to tell a stopped plugin from a silent one.
 */
#include "plugins/compass/VYRCompass.h"

#include "plugins/testing/SensorServiceTestSupport.h"

namespace vyr {
namespace {

class VYRCompassTest : public testing::SensorServiceTest {
 protected:
  // Takes the first source created, so the tests use it only after a call has reached the plugin.
  sim::SimHeadingSource& source() { return *sim->compass().sources().at(0); }
  VYRCompass& compass() { return static_cast<VYRCompass&>(*vc->getCommandInstance("Compass")); }
  void heading(double degrees) {
    // The 12 appears nowhere in headingJson, which expects null for trueHeading, so an answer that
    // passed it on would fail.
    sim->compass().deliverHeading(platform::Heading{degrees, 12, 5, sim->simClock().now()});
    sim->loop().drain();
  }
  // Takes the timestamp from the clock as it stands now, so it matches only while the clock has
  // not moved since the heading was delivered. Degrees are cut to whole numbers.
  std::string headingJson(double degrees) {
    return R"({"magneticHeading":)" + std::to_string(static_cast<int>(degrees)) +
           R"(,"trueHeading":null,"headingAccuracy":5,"timestamp":)" +
           std::to_string(static_cast<long long>(platform::millisecondsSince1970(sim->simClock().now()))) + "}";
  }
  void failHeading() {
    sim->compass().failWithError(platform::Error{"kCLErrorDomain", platform::kLocationErrorHeadingFailure, "heading", {}, "interference"});
    sim->loop().drain();
  }
};

TEST_F(VYRCompassTest, OneShotCallersShareTheFirstHeadingAndLaterOnesAreAnsweredAtOnce) {
  startApp();
  call("Compass", "Get1", "getHeading");
  // Options without a filter keep this a one-shot, so it joins Get1 in the waiting list.
  call("Compass", "Get2", "getHeading", {Object{}});
  EXPECT_TRUE(source().updating);
  EXPECT_EQ(source().filter, 0.2);
  EXPECT_EQ(source().orientation, platform::kInterfaceOrientationPortrait);
  EXPECT_TRUE(answers("Get1").empty());
  heading(90);
  for (const char* id : {"Get1", "Get2"}) {
    EXPECT_EQ(json(last(id)), headingJson(90)) << id;
    EXPECT_FALSE(last(id).keepCallback);
  }
  call("Compass", "Get3", "getHeading");
  EXPECT_EQ(json(last("Get3")), headingJson(90));
  // Answered at once, so not kept: later headings do not grow a list of old callers.
  EXPECT_TRUE(compass().headingData->headingCallbacks.empty());
  // Get3 was answered from the stored heading 90 and stays at one answer when 91 arrives.
  heading(91);
  EXPECT_EQ(answers("Get3").size(), 1u);
}

TEST_F(VYRCompassTest, WithoutWatchUpdatesStopOnTheFirstHeadingMoreThanTheIdleTimeAfterAnAnswer) {
  startApp();
  call("Compass", "Get1", "getHeading");
  heading(10);
  // The answer to Get1 set the timestamp, and heading 11 answers nobody, so it does not renew it.
  // The differences are therefore 10, which is not more than 10, and then 10.5, which is.
  sim->simClock().advance(10);
  heading(11);  // exactly ten seconds: not yet idle
  EXPECT_TRUE(source().updating);
  EXPECT_FALSE(logged("heading STOPPED"));
  sim->simClock().advance(0.5);
  heading(12);
  EXPECT_FALSE(source().updating);
  EXPECT_TRUE(logged("heading STOPPED"));
  EXPECT_FALSE(compass().headingData);
  // Get1 had its answer already, so the idle stop has nothing to send it.
  EXPECT_EQ(answers("Get1").size(), 1u);
}

TEST_F(VYRCompassTest, FilterWatchHearsEveryHeadingAndASecondWatchEndsTheFirst) {
  startApp();
  call("Compass", "Watch1", "watchHeadingFilter", {Object{{"filter", 15}}});
  EXPECT_EQ(source().filter, 15);
  heading(20);
  sim->simClock().advance(60);
  heading(40);  // a watch keeps updates running however long ago the last answer was
  ASSERT_EQ(answers("Watch1").size(), 2u);
  EXPECT_TRUE(last("Watch1").keepCallback);
  // A filter makes getHeading a watch, so this call replaces Watch1.
  call("Compass", "Watch2", "getHeading", {Object{{"filter", "wide"}}});  // no number: filter 0
  EXPECT_EQ(source().filter, 0);
  // Two answers came from headings 20 and 40; the third repeats 40 as the farewell, with the
  // callback no longer kept.
  ASSERT_EQ(answers("Watch1").size(), 3u);
  EXPECT_FALSE(last("Watch1").keepCallback);
  EXPECT_EQ(json(last("Watch1")), headingJson(40));
  heading(41);
  EXPECT_EQ(answers("Watch1").size(), 3u);
  EXPECT_TRUE(last("Watch2").keepCallback);

  call("Compass", "Stop", "stopHeading");
  EXPECT_FALSE(last("Watch2").keepCallback);
  // One answer for heading 41 and one last answer from the stop. The stop call itself is never
  // answered.
  EXPECT_EQ(answers("Watch2").size(), 2u);
  EXPECT_TRUE(answers("Stop").empty());
  EXPECT_FALSE(source().updating);
  EXPECT_TRUE(logged("heading STOPPED"));
}

// No heading is delivered here, so the status is still Starting when the stop comes and Get1 is in
// the waiting list.
TEST_F(VYRCompassTest, StopAnswersCallersStillWaitingWithTheHeadingError) {
  startApp();
  call("Compass", "Get1", "getHeading");
  call("Compass", "", "stopHeading");
  EXPECT_EQ(last("Get1").status, 9);
  EXPECT_EQ(json(last("Get1")), "0");
  EXPECT_FALSE(last("Get1").keepCallback);
  EXPECT_FALSE(source().updating);
}

TEST_F(VYRCompassTest, StopWithNothingRunningDoesNothing) {
  startApp();
  call("Compass", "", "stopHeading");
  call("Compass", "Get1", "getHeading");
  heading(1);
  // 11 seconds exceed the timeout of 10, so the next heading ends the updates.
  sim->simClock().advance(11);
  heading(2);  // idle: stopped
  // Clears the line logged by the idle stop, so that the check below can only see one from the
  // explicit stop.
  sim->clearLog();
  call("Compass", "", "stopHeading");
  EXPECT_FALSE(logged("heading STOPPED"));
  EXPECT_EQ(answers("Get1").size(), 1u);
}

TEST_F(VYRCompassTest, HeadingFailureAnswersWaitingCallersAndLaterOneShotsUntilAWatchRestarts) {
  startApp();
  call("Compass", "Get1", "getHeading");
  // Arrives while the source is still starting, so the failure finds both a waiting one-shot and a
  // watch.
  call("Compass", "Watch1", "watchHeadingFilter", {Object{{"filter", 5}}});
  failHeading();
  EXPECT_TRUE(logged("locationManager::didFailWithError interference"));
  EXPECT_EQ(json(last("Get1")), "0");
  EXPECT_EQ(json(last("Watch1")), "0");
  EXPECT_EQ(last("Watch1").status, 9);
  // In the error state a one-shot hears the error at once and does not restart.
  int starts = source().starts;
  call("Compass", "Get2", "getHeading");
  EXPECT_EQ(json(last("Get2")), "0");
  EXPECT_EQ(source().starts, starts);
  // The status is Error rather than Running, so the watch starts the source once more, hence
  // exactly one start on top.
  call("Compass", "Watch2", "watchHeadingFilter", {Object{{"filter", 5}}});
  EXPECT_EQ(source().starts, starts + 1);
  heading(30);
  EXPECT_EQ(json(last("Watch2")), headingJson(30));
  // Its single answer was the error; the heading after the restart goes to the watch alone.
  EXPECT_EQ(answers("Get2").size(), 1u);
}

TEST_F(VYRCompassTest, OtherFailuresOnlyLog) {
  startApp();
  call("Compass", "Get1", "getHeading");
  // Not a heading failure, so the status stays Starting and Get1 keeps waiting until heading 3
  // answers it.
  sim->compass().failWithError(platform::Error{"kCLErrorDomain", platform::kLocationErrorDenied, "denied", {}, {}});
  sim->loop().drain();
  EXPECT_TRUE(answers("Get1").empty());
  heading(3);
  EXPECT_EQ(json(last("Get1")), headingJson(3));
}

TEST_F(VYRCompassTest, NoCompassAnswersTwentyToEveryRequest) {
  startApp("", [](sim::SimPlatform& p) { p.compass().available = false; });
  // The rows cover both ways into a watch as well as plain one-shots, with and without a usable
  // options argument. Each has to meet the support check before the source is started.
  struct Row {
    const char* action;
    Array args;
  } rows[] = {{"getHeading", {}}, {"getHeading", {Object{{"filter", 3}}}}, {"watchHeadingFilter", {}}, {"getHeading", {"nonsense"}}};
  for (const auto& row : rows) {
    call("Compass", "C", row.action, row.args);
    EXPECT_EQ(last("C").status, 9) << row.action;
    EXPECT_EQ(json(last("C")), "20") << row.action;
  }
  EXPECT_EQ(source().starts, 0);
}

TEST_F(VYRCompassTest, PageResetStopsUpdatesAndDropsTheOldPagesCallers) {
  startApp();
  call("Compass", "Get1", "getHeading");
  call("Compass", "Watch1", "watchHeadingFilter", {Object{{"filter", 1}}});
  NotificationCenter::defaultCenter().post(notifications::kPluginReset, nullptr, vc->webView.get());
  EXPECT_FALSE(source().updating);
  EXPECT_FALSE(compass().headingData);
  // A heading after the reset finds headingData empty and must not reach the old page's ids.
  heading(5);
  EXPECT_TRUE(answers("Get1").empty());
  EXPECT_TRUE(answers("Watch1").empty());
}

}  // namespace
}  // namespace vyr
