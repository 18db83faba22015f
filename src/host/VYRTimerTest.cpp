/*
 * Runs the timers on a simulated clock and compares the exact log lines. The shared timer table
 * lives on between tests, so a name still running at the end of one stays taken in the next; each
 * test therefore uses names of its own.
 */
#include "host/VYRTimer.h"

#include <gtest/gtest.h>

#include "backends/sim/SimPlatform.h"

namespace vyr {

namespace {

// Steps are binary fractions, so that the elapsed time is exact on a clock far from zero.
class VYRTimerTest : public ::testing::Test {
 protected:
  std::shared_ptr<vyr::sim::SimPlatform> sim = vyr::sim::SimPlatform::install();
  using Lines = std::vector<std::string>;
};

TEST_F(VYRTimerTest, StopLogsTheNameAsStartedWithTheElapsedMilliseconds) {
  VYRTimer::start("TotalPluginStartup");
  // 1/64 of a second, exactly 15.625 ms.
  sim->simClock().advance(0.015625);
  VYRTimer::stop("totalpluginstartup");
  EXPECT_EQ(sim->logLines(), Lines{"[VYRTimer][TotalPluginStartup] 15.625000ms"});
  // After stop the name is free again.
  VYRTimer::start("TOTALPLUGINSTARTUP");
  sim->simClock().advance(2);
  VYRTimer::stop("TotalPluginStartup");
  EXPECT_EQ(sim->logLines().back(), "[VYRTimer][TOTALPLUGINSTARTUP] 2000.000000ms");
}

TEST_F(VYRTimerTest, StartingARunningNameKeepsTheFirstStart) {
  VYRTimer::start("Camera");
  sim->simClock().advance(0.5);
  VYRTimer::start("CAMERA");
  sim->simClock().advance(0.25);
  VYRTimer::stop("camera");
  // The duration counts from the first start, 0.5 + 0.25 seconds. The refusal quotes the name of
  // the second call, the duration line that of the first.
  EXPECT_EQ(sim->logLines(), (Lines{"Timer called 'CAMERA' already exists.", "[VYRTimer][Camera] 750.000000ms"}));
}

TEST_F(VYRTimerTest, StoppingAnUnknownNameOnlyLogs) {
  VYRTimer::start("a");
  VYRTimer::stop("Never");
  // 1/1024 of a second is 0.9765625 ms; printed with six decimals, the tie rounds to the even
  // digit, 0.976562.
  sim->simClock().advance(0.0009765625);
  VYRTimer::stop("A");
  EXPECT_EQ(sim->logLines(), (Lines{"Timer called 'Never' does not exist.", "[VYRTimer][a] 0.976562ms"}));
}

TEST_F(VYRTimerTest, ClearAllForgetsRunningTimersSilently) {
  VYRTimer::start("one");
  VYRTimer::start("two");
  VYRTimer::clearAll();
  EXPECT_TRUE(sim->logLines().empty());
  VYRTimer::stop("one");
  VYRTimer::start("two");  // no "already exists": it was forgotten
  EXPECT_EQ(sim->logLines(), Lines{"Timer called 'one' does not exist."});
}

TEST_F(VYRTimerTest, TheSharedInstanceIsTheOneTheClassOperationsUse) {
  EXPECT_EQ(&VYRTimer::sharedInstance(), &VYRTimer::sharedInstance());
  VYRTimer::sharedInstance().add("Split");
  sim->simClock().advance(0.00390625);
  VYRTimer::stop("split");
  EXPECT_EQ(sim->logLines(), Lines{"[VYRTimer][Split] 3.906250ms"});
}

TEST_F(VYRTimerTest, AnItemNotYetStoppedCountsUpToNow) {
  VYRTimerItem item("Load", sim->clock().now());
  sim->simClock().advance(0.125);
  item.log();
  // The end is set to half the time already elapsed, so the second line shows that a set end wins
  // over the clock, however far that moves on.
  item.setEnded(item.started() + 0.0625);
  sim->simClock().advance(1);
  item.log();
  EXPECT_EQ(sim->logLines(), (Lines{"[VYRTimer][Load] 125.000000ms", "[VYRTimer][Load] 62.500000ms"}));
}

TEST_F(VYRTimerTest, NamesAreComparedWithFullLowerCasing) {
  VYRTimer::start("ÉCRAN");
  // Lower-casing only ASCII letters would leave "É" as it is, and this stop would find no timer.
  VYRTimer::stop("écran");
  EXPECT_EQ(sim->logLines(), Lines{"[VYRTimer][ÉCRAN] 0.000000ms"});
}

}  // namespace

}  // namespace vyr
