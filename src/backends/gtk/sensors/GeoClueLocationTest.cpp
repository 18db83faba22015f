/*
 * Runs the location services against a real GeoClue daemon on a private system bus and checks what
 * the delegate receives and which reasons are logged. A position goes from the NMEA server through
 * GeoClue to the manager, which calls the recorder; the tests poll the recorder's vectors with
 * waitUntil. The outcome turns on the agent: one that accepts, one that refuses, or none. The last
 * test uses a bus where GeoClue was not started.
 */
#include "backends/gtk/sensors/GeoClueLocation.h"

#include <dlfcn.h>

#include <cmath>

#include "backends/gtk/testing/GeoClueTestSupport.h"
#include "platform/SharedLibrary.h"

namespace vyr::gtk {
namespace {

// Keeps what arrives in order and removes nothing, so front() is the first report and back() the
// latest.
class Recorder : public platform::LocationManagerDelegate {
 public:
  void locationManager(platform::LocationManager&, const platform::Location& fix, const std::optional<platform::Location>&) override {
    fixes.push_back(fix);
  }
  void locationManager(platform::LocationManager&, const platform::Error& error) override { failures.push_back(error); }
  std::vector<platform::Location> fixes;
  std::vector<platform::Error> failures;
};

constexpr const char* kApp = "org.example.Maps";

// GeoClue's own daemon on a private system bus, its positions from the test's NMEA socket.
class GeoClueLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    // Set before the daemon starts, so that a position is in place once GeoClue runs.
    nmea.setFix(48.1173, 11.5167, 545.4, "123519.00");
    ASSERT_TRUE(testing::startGeoClue(bus, socketPath)) << "GeoClue did not come up";
  }
  // The delegate is set before the start so that no early report is lost; filter and accuracy are
  // set afterwards, on a manager that is already updating. The services object is a temporary and
  // is gone when this returns, so the manager has to work without it.
  std::shared_ptr<platform::LocationManager> start(double answerWait = 10, double accuracy = platform::kLocationAccuracyBest) {
    auto manager = services(answerWait).createLocationManager();
    manager->setDelegate(recorder);
    manager->startUpdatingLocation();
    manager->setDistanceFilter(5);
    manager->setDesiredAccuracy(accuracy);
    return manager;
  }
  GeoClueLocationServices services(double answerWait) {
    return GeoClueLocationServices(kApp, answerWait, [this](const std::string& line) { told.push_back(line); });
  }
  std::vector<std::string> told;  // the reasons the services logged

  // Declaration order matters from here: the socket path needs the bus's scratch folder, and the
  // server needs the path.
  testing::PrivateBus bus;
  std::string socketPath = bus.scratch() + "/nmea.sock";
  testing::NmeaServer nmea{socketPath};
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(GeoClueLocationTest, FixesReachTheManagerWithTheirFieldsAndAMoveIsReportedAgain) {
  testing::TestAgent agent(bus.connection(), true);
  ASSERT_TRUE(testing::waitUntil([&] { return agent.registered; }));
  // libgeoclue is opened by the first question about locations, not at start.
  auto libgeoclueOpen = [] {
    // RTLD_NOLOAD gives a handle only if the library is already loaded. That handle counts as a
    // reference, so it is closed again.
    void* handle = ::dlopen(platform::kGeoClueLibrary, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  };
  // Holds only while nothing earlier in this process has loaded the library.
  ASSERT_FALSE(libgeoclueOpen());
  EXPECT_TRUE(services(10).locationServicesEnabled());
  EXPECT_TRUE(libgeoclueOpen());
  auto manager = start();
  // A failure ends the wait too, so a refusal shows up at once and not after 20 seconds.
  ASSERT_TRUE(testing::waitUntil([&] { return !recorder->fixes.empty() || !recorder->failures.empty(); }, 20));
  ASSERT_TRUE(recorder->failures.empty()) << recorder->failures.front().localizedFailureReason.value_or("");
  // Refers into a vector that later fixes may reallocate: read it only before the next wait.
  const auto& first = recorder->fixes.front();
  EXPECT_NEAR(first.latitude, 48.1173, 1e-4);
  EXPECT_NEAR(first.longitude, 11.5167, 1e-4);
  EXPECT_NEAR(first.altitude, 545.4, 1e-3);
  EXPECT_GT(first.horizontalAccuracy, 0);
  // The position was given without speed or course, and both read as -1.
  EXPECT_EQ(first.speed, -1);
  EXPECT_EQ(first.course, -1);
  EXPECT_GT(first.timestamp, 0);

  // A few hundred metres north, no altitude in the sentence.
  nmea.setFix(48.1213, 11.5167, std::nullopt, "123529.00");
  // 48.12 lies between the old latitude 48.1173 and the new 48.1213. The step of 0.004 degrees is
  // about 445 m, far beyond the distance filter of 5.
  ASSERT_TRUE(testing::waitUntil([&] { return recorder->fixes.back().latitude > 48.12; }, 20));
  EXPECT_TRUE(std::isnan(recorder->fixes.back().altitude));
  EXPECT_LT(recorder->fixes.back().verticalAccuracy, 0);
  manager->stopUpdatingLocation();
  EXPECT_TRUE(told.empty()) << told.front();
}

TEST_F(GeoClueLocationTest, RefusingAgentIsAccessDenied) {
  testing::TestAgent agent(bus.connection(), false);
  ASSERT_TRUE(testing::waitUntil([&] { return agent.registered; }));
  auto manager = start();
  ASSERT_TRUE(testing::waitUntil([&] { return !recorder->failures.empty() || !recorder->fixes.empty(); }, 20));
  ASSERT_FALSE(recorder->failures.empty());
  EXPECT_EQ(recorder->failures.front().code, platform::kLocationErrorDenied);
  EXPECT_TRUE(recorder->fixes.empty());
  ASSERT_EQ(told.size(), 1u);
  // Only the start is compared; the text in the parentheses is left open.
  EXPECT_TRUE(told[0].starts_with("Location is unavailable: GeoClue refused the app org.example.Maps (")) << told[0];
}

TEST_F(GeoClueLocationTest, WithoutAgentTheBoundedWaitEndsAsAccessDenied) {
  auto manager = start(1);
  auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(testing::waitUntil([&] { return !recorder->failures.empty(); }, 10));
  // The wait was set to 1 second; the limit of 5 leaves room for a slow machine yet stays below
  // the default of 10.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  EXPECT_EQ(recorder->failures.front().code, platform::kLocationErrorDenied);
  EXPECT_TRUE(recorder->fixes.empty());
  EXPECT_EQ(told, std::vector<std::string>{"Location is unavailable: no location agent answered GeoClue within 1 seconds "
                                           "(the desktop session runs none?)."});
}

// Uses no fixture, since SetUp would start GeoClue. The reason is logged once for two questions,
// and a start still reports its failure through the delegate.
TEST(GeoClueLocationAbsent, NoServiceOnTheBusIsDisabledAndAStartFailsAtOnce) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  std::vector<std::string> told;
  GeoClueLocationServices services(kApp, 10, [&](const std::string& line) { told.push_back(line); });
  EXPECT_FALSE(services.locationServicesEnabled());
  EXPECT_FALSE(services.locationServicesEnabled());
  EXPECT_EQ(told, std::vector<std::string>{"Location is unavailable: GeoClue (org.freedesktop.GeoClue2) neither runs on the system "
                                           "bus nor can be started there; the geoclue-2.0 package provides it."})
      << "once, however often it is asked";
  auto recorder = std::make_shared<Recorder>();
  auto manager = services.createLocationManager();
  manager->setDelegate(recorder);
  manager->startUpdatingLocation();
  ASSERT_TRUE(testing::waitUntil([&] { return !recorder->failures.empty(); }, 5));
  EXPECT_NE(recorder->failures.front().code, platform::kLocationErrorLocationUnknown);
}

}  // namespace
}  // namespace vyr::gtk
