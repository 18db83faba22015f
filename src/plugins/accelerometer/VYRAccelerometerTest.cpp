/*
 * Drives the accelerometer service with page commands on the simulated platform and checks which
 * samples and errors reach each callback. The tests move simulated time through run, so sample
 * counts are exact: the seconds given to run divided by the 0.01 s interval. Statuses are compared
 * as numbers: 1 for Ok, 7 for InvalidAction and 9 for Error.
 */
#include "plugins/accelerometer/VYRAccelerometer.h"

#include "base/Json.h"
#include "plugins/testing/SensorServiceTestSupport.h"

namespace vyr {
namespace {

class VYRAccelerometerTest : public testing::SensorServiceTest {
 protected:
  // The service creates its motion manager on the first start, so this needs a start before it.
  sim::SimMotionManager& manager() { return *sim->motion().managers().at(0); }
  void run(double seconds) {
    sim->loop().advance(seconds);
    sim->loop().drain();
  }
};

TEST_F(VYRAccelerometerTest, SamplesStreamInPageUnitsAtTheFloorRateUntilStopped) {
  startApp("", [](sim::SimPlatform& p) { p.motion().acceleration = {0.5, -0.25, -1}; });
  call("Accelerometer", "Acc1", "start");
  EXPECT_EQ(manager().updateInterval, VYRAccelerometer::kMinimumUpdateInterval);
  EXPECT_TRUE(answers("Acc1").empty());
  run(0.1);
  auto samples = answers("Acc1");
  ASSERT_EQ(samples.size(), 10u);
  EXPECT_EQ(samples[0].status, 1);
  EXPECT_TRUE(samples[0].keepCallback);
  auto firstAt = platform::millisecondsSince1970(800000000.01);
  // Each axis is multiplied by -9.81: 0.5 gives -4.905, -0.25 gives 2.4525 and -1 gives 9.81.
  EXPECT_EQ(json(samples[0]), R"({"x":-4.905,"y":2.4525,"z":9.81,"timestamp":)" + *encodeJson(Value(firstAt)) + "}");
  call("Accelerometer", "Stop", "stop");
  EXPECT_FALSE(manager().updating);
  run(0.1);
  EXPECT_EQ(answers("Acc1").size(), 10u);
  // The stop command sends no result of its own.
  EXPECT_TRUE(answers("Stop").empty());
}

TEST_F(VYRAccelerometerTest, StopBeforeAnySampleSendsNoMadeUpReading) {
  startApp();
  call("Accelerometer", "Acc1", "start");
  call("Accelerometer", "", "stop");
  run(0.1);
  EXPECT_TRUE(answers("Acc1").empty());
  // Nor does a stop after samples: the page ends its own listening.
  call("Accelerometer", "Acc2", "start");
  run(0.02);
  call("Accelerometer", "", "stop");
  EXPECT_EQ(answers("Acc2").size(), 2u);
  EXPECT_EQ(last("Acc2").status, 1);
}

TEST_F(VYRAccelerometerTest, SecondStartEndsTheFirstStreamAndTakesTheSamples) {
  startApp();
  call("Accelerometer", "Acc1", "start");
  run(0.02);
  call("Accelerometer", "Acc2", "start");
  // Two samples in 0.02 s and the error that ends the stream make 3.
  ASSERT_EQ(answers("Acc1").size(), 3u);
  EXPECT_EQ(last("Acc1").status, 9);
  EXPECT_EQ(json(last("Acc1")), R"("Error. Accelerometer stream replaced by a new start.")");
  EXPECT_FALSE(last("Acc1").keepCallback);
  run(0.03);
  EXPECT_EQ(answers("Acc1").size(), 3u);
  EXPECT_EQ(answers("Acc2").size(), 3u);
  // The same callback starting again keeps its stream.
  call("Accelerometer", "Acc2", "start");
  // With an unchanged callback id, start sends no replacement error, so the last answer is still a
  // sample.
  EXPECT_EQ(last("Acc2").status, 1);
}

TEST_F(VYRAccelerometerTest, NoAccelerometerAnswersSevenAndStopSendsNothing) {
  startApp("", [](sim::SimPlatform& p) { p.motion().accelerometerAvailable = false; });
  call("Accelerometer", "Acc1", "start");
  EXPECT_TRUE(logged("Running in Simulator? All gyro tests will fail."));
  ASSERT_EQ(answers("Acc1").size(), 1u);
  EXPECT_EQ(last("Acc1").status, 7);
  EXPECT_EQ(json(last("Acc1")), R"("Error. Accelerometer Not Available.")");
  EXPECT_FALSE(last("Acc1").keepCallback);
  call("Accelerometer", "", "stop");
  run(0.1);
  EXPECT_EQ(answers("Acc1").size(), 1u);
}

TEST_F(VYRAccelerometerTest, PageResetEndsTheStream) {
  startApp();
  call("Accelerometer", "Acc1", "start");
  run(0.01);
  // The reset ends in the service's onReset, which stops the updates and sends nothing, so the one
  // sample from 0.01 s stays the only answer.
  NotificationCenter::defaultCenter().post(notifications::kPluginReset, nullptr, vc->webView.get());
  EXPECT_FALSE(manager().updating);
  run(0.1);
  EXPECT_EQ(answers("Acc1").size(), 1u);
}

}  // namespace
}  // namespace vyr
