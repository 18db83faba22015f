/*
 * Feeds the accelerometer code a sysfs tree of plain files and checks the samples that reach the
 * handler. Each test writes its device files before it creates the manager, since the search
 * happens at creation, and then waits while the timer delivers samples. Rewriting a value file
 * during updates plays the part of a device being moved.
 */
#include "backends/gtk/sensors/IioAccelerometer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "backends/gtk/testing/PrivateBusTestSupport.h"

namespace vyr::gtk {
namespace {

// A sysfs tree in a scratch folder with the files of one IIO accelerometer.
class FakeSysfs {
 public:
  FakeSysfs() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/vyr-sysfs-XXXXXX";
    root_ = mkdtemp(dir);
    std::filesystem::create_directories(root_ / "bus/iio/devices");
  }
  ~FakeSysfs() { std::filesystem::remove_all(root_); }
  const std::filesystem::path& root() const { return root_; }
  // Creates the device or overwrites just the files named; its other files stay, so a later call
  // can change a single reading.
  void device(const std::string& name, const std::map<std::string, std::string>& files) {
    auto folder = root_ / "bus/iio/devices" / name;
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed before the next one is written.
    for (const auto& [file, content] : files) std::ofstream(folder / file) << content << '\n';
  }

 private:
  std::filesystem::path root_;
};

// In the first row 1000 times 0.00980665 is 9.80665, one g, reported as -1 on z. The last row has
// a scale for x alone: y and z fall back to 1.0, which does not matter as they read 0.
TEST(IioAccelerometer, RawTimesScaleTurnedByTheMountMatrixInUnitsOfGravity) {
  struct Row {
    std::map<std::string, std::string> files;
    platform::Acceleration expected;
    const char* what;
  } rows[] = {
      {{{"in_accel_x_raw", "0"}, {"in_accel_y_raw", "0"}, {"in_accel_z_raw", "1000"}, {"in_accel_scale", "0.00980665"}},
       {0, 0, -1},
       "face up, no matrix"},
      {{{"in_accel_x_raw", "500"}, {"in_accel_y_raw", "-250"}, {"in_accel_z_raw", "0"}, {"in_accel_scale", "0.0196133"},
        {"in_accel_mount_matrix", "0, 1, 0; -1, 0, 0; 0, 0, 1"}},
       {0.5, 1, 0},
       "mounted turned"},
      {{{"in_accel_x_raw", "100"}, {"in_accel_y_raw", "0"}, {"in_accel_z_raw", "0"}, {"in_accel_x_scale", "0.0980665"}},
       {-1, 0, 0},
       "scale per axis"},
  };
  for (const auto& row : rows) {
    FakeSysfs sysfs;
    // A device without acceleration axes, which the search has to pass over whichever entry it
    // meets first.
    sysfs.device("iio:device0", {{"name", "light"}, {"in_illuminance_raw", "5"}});
    sysfs.device("iio:device1", row.files);
    IioMotionServices services(sysfs.root());
    auto manager = services.createMotionManager();
    ASSERT_TRUE(manager->isAccelerometerAvailable()) << row.what;
    std::vector<platform::Acceleration> samples;
    manager->setAccelerometerUpdateInterval(0.01);
    manager->startAccelerometerUpdates([&](const platform::Acceleration& a) { samples.push_back(a); });
    // Three samples show that the timer repeats and does not fire just once.
    ASSERT_TRUE(testing::waitUntil([&] { return samples.size() >= 3; }, 5)) << row.what;
    manager->stopAccelerometerUpdates();
    EXPECT_NEAR(samples.back().x, row.expected.x, 1e-6) << row.what;
    EXPECT_NEAR(samples.back().y, row.expected.y, 1e-6) << row.what;
    EXPECT_NEAR(samples.back().z, row.expected.z, 1e-6) << row.what;
  }
}

TEST(IioAccelerometer, SamplesFollowTheDeviceAndStopWhenStopped) {
  FakeSysfs sysfs;
  sysfs.device("iio:device0", {{"in_accel_x_raw", "0"}, {"in_accel_y_raw", "0"}, {"in_accel_z_raw", "10"}, {"in_accel_scale", "0.980665"}});
  IioMotionServices services(sysfs.root());
  auto manager = services.createMotionManager();
  std::vector<platform::Acceleration> samples;
  manager->setAccelerometerUpdateInterval(0.01);
  manager->startAccelerometerUpdates([&](const platform::Acceleration& a) { samples.push_back(a); });
  ASSERT_TRUE(testing::waitUntil([&] { return !samples.empty(); }, 5));
  // Only z is rewritten. 10 times 0.980665 gave -1, so -10 gives +1, and the limit of 0.5 tells
  // the two apart.
  sysfs.device("iio:device0", {{"in_accel_z_raw", "-10"}});  // turned face down
  ASSERT_TRUE(testing::waitUntil([&] { return samples.back().z > 0.5; }, 5));
  manager->stopAccelerometerUpdates();
  auto seen = samples.size();
  // The condition is never true, so this waits the full 0.1 seconds, about ten intervals of 10 ms
  // in which a timer still running would add samples.
  testing::waitUntil([] { return false; }, 0.1);
  EXPECT_EQ(samples.size(), seen);
}

TEST(IioAccelerometer, NoDeviceIsNotAvailable) {
  FakeSysfs sysfs;
  sysfs.device("iio:device0", {{"in_accel_x_raw", "1"}, {"in_accel_y_raw", "1"}});  // two axes only
  EXPECT_FALSE(IioMotionServices(sysfs.root()).createMotionManager()->isAccelerometerAvailable());
  // A root that does not exist counts as no device and throws nothing.
  EXPECT_FALSE(IioMotionServices(sysfs.root() / "missing").createMotionManager()->isAccelerometerAvailable());
}

}  // namespace
}  // namespace vyr::gtk
