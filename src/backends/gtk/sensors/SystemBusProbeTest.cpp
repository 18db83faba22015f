// Services on the system bus that are missing, that answer, and that took their name and answer
// nothing: the first question is answered within its bound, and the features built on such a
// service say they have nothing rather than wait for it.
#include "backends/gtk/sensors/SystemBusProbe.h"

#include "backends/gtk/testing/PrivateBusTestSupport.h"
#include "backends/gtk/sensors/GtkNetworkRoute.h"
#include "backends/gtk/sensors/SensorProxyCompass.h"

namespace vyr::gtk {
namespace {

constexpr const char* kProxy = "net.hadess.SensorProxy";
constexpr const char* kCompass = "/net/hadess/SensorProxy/Compass";
constexpr const char* kCompassInterface = "net.hadess.SensorProxy.Compass";

TEST(SystemBusProbeTest, TellsAMissingServiceFromOneThatAnswersAndOneThatDoesNot) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  EXPECT_EQ(probeSystemService(kProxy, kCompass, kCompassInterface, 2000), ServiceAnswer::Absent);
  bus.spawn({testing::PrivateBus::kPython, "-m", "dbusmock", "-s", kProxy, kCompass, kCompassInterface});
  ASSERT_TRUE(bus.waitForName(kProxy));
  EXPECT_EQ(probeSystemService(kProxy, kCompass, kCompassInterface, 2000), ServiceAnswer::Answered);
  bus.ownSilently("org.freedesktop.NetworkManager");
  EXPECT_EQ(probeSystemService("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager", 300),
            ServiceAnswer::Silent);
}

TEST(SystemBusProbeTest, ACompassServiceThatDoesNotAnswerIsNoCompass) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  bus.ownSilently(kProxy);
  SensorProxyHeadingServices services;
  EXPECT_FALSE(services.createHeadingSource()->headingAvailable());
}

TEST(SystemBusProbeTest, ANetworkManagerThatDoesNotAnswerLeavesTheConnectionUnknown) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  bus.ownSilently("org.freedesktop.NetworkManager");
  GtkReachabilityServices services;
  EXPECT_EQ(services.reachabilityForInternetConnection()->flags(), std::nullopt);
}

}  // namespace
}  // namespace vyr::gtk
