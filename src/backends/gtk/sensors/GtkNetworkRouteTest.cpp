/*
 * Checks the reachability flags against a mocked NetworkManager on a private system bus, and
 * against GIO's monitor when that service is absent. SetUp builds both connections through the
 * mock's control interface and keeps their active paths; the tests then switch the primary
 * connection or the global state. Each switch travels over the bus to libnm's client, whose
 * property notifications call the watcher's callback, so results are awaited and not read at once.
 */
#include "backends/gtk/sensors/GtkNetworkRoute.h"

#include <dlfcn.h>

#include "backends/gtk/testing/PrivateBusTestSupport.h"
#include "platform/SharedLibrary.h"

namespace vyr::gtk {
namespace {

using platform::reachability::kIsWWAN;
using platform::reachability::kReachable;

constexpr const char* kManager = "/org/freedesktop/NetworkManager";
// Serves both as the bus name and as the name of the manager's interface.
constexpr const char* kManagerInterface = "org.freedesktop.NetworkManager";
// The mock's control interface: methods called here change the mock itself, which then shows the
// change as the service would.
constexpr const char* kMock = "org.freedesktop.DBus.Mock";

// NetworkManager's mock on a private system bus, with a Wi-Fi connection and a mobile one,
// either of which the test makes the primary connection.
class GtkNetworkRouteTest : public ::testing::Test {
 protected:
  // The order is fixed by the paths: each call returns the object path that the next ones need,
  // from device to access point to connection to active connection.
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    bus.spawn({testing::PrivateBus::kPython, "-m", "dbusmock", "-s", "-t", "networkmanager"});
    ASSERT_TRUE(bus.waitForName(kManagerInterface)) << "NetworkManager's mock did not come up";
    std::string device = mock("AddWiFiDevice", g_variant_new("(ssi)", "mock_WiFi", "wlan0", 100));
    std::string accessPoint = mock("AddAccessPoint", g_variant_new("(ssssuuuyu)", device.c_str(), "Mock_AP", "AP_1",
                                                                   "00:23:F8:7E:12:BB", 2u, 2425u, 5400u, 82, 0x100u));
    std::string wifi = mock("AddWiFiConnection", g_variant_new("(ssss)", device.c_str(), "Mock_Con", "AP_1", ""));
    wifiActive = activate(device, wifi, accessPoint, "Mock_Active");
    // The settings are a dictionary of dictionaries. Adding the inner builder to the outer one
    // ends it, so it must be filled first and not used afterwards.
    GVariantBuilder connection;
    g_variant_builder_init(&connection, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&connection, "{sv}", "type", g_variant_new_string("gsm"));
    g_variant_builder_add(&connection, "{sv}", "id", g_variant_new_string("Mobile"));
    GVariantBuilder settings;
    g_variant_builder_init(&settings, G_VARIANT_TYPE("a{sa{sv}}"));
    g_variant_builder_add(&settings, "{sa{sv}}", "connection", &connection);
    std::string mobile = bus.callForText(kManagerInterface, "/org/freedesktop/NetworkManager/Settings",
                                         "org.freedesktop.NetworkManager.Settings", "AddConnection", g_variant_new("(a{sa{sv}})", &settings));
    // The mobile connection is activated on the Wi-Fi device, which does no harm here: the route
    // judges a modem by the connection's type and never looks at the device. "/" stands for no
    // specific object.
    mobileActive = activate(device, mobile, "/", "Mobile_Active");
    // The mock's manager lacks these two; libnm reads the first.
    bus.call(kManagerInterface, kManager, kMock, "AddProperty",
             g_variant_new("(ssv)", kManagerInterface, "PrimaryConnection", g_variant_new_object_path(wifiActive.c_str())), true);
    bus.call(kManagerInterface, kManager, kMock, "AddProperty",
             g_variant_new("(ssv)", kManagerInterface, "PrimaryConnectionType", g_variant_new_string("802-11-wireless")), true);
  }
  std::string mock(const char* method, GVariant* parameters) { return bus.callForText(kManagerInterface, kManager, kMock, method, parameters); }
  std::string activate(const std::string& device, const std::string& connection, const std::string& specific, const char* name) {
    // The format ^as reads strings up to a null pointer, so the array has to end with one.
    const char* devices[] = {device.c_str(), nullptr};
    return mock("AddActiveConnection", g_variant_new("(^assssu)", devices, connection.c_str(), specific.c_str(), name, 2u));
  }
  // Takes an active connection's path, or "/" for no primary connection.
  void setPrimary(const std::string& activePath) {
    bus.call(kManagerInterface, kManager, kMock, "SetProperty",
             g_variant_new("(sssv)", kManager, kManagerInterface, "PrimaryConnection", g_variant_new_object_path(activePath.c_str())), true);
  }
  void setState(unsigned state) { bus.call(kManagerInterface, kManager, kMock, "SetGlobalConnectionState", g_variant_new("(u)", state), true); }

  testing::PrivateBus bus;
  std::string wifiActive, mobileActive;
};

TEST_F(GtkNetworkRouteTest, PrimaryConnectionGivesTheRouteAndEveryChangeIsReported) {
  // libnm is opened by the first question to a NetworkManager that answers, not at start.
  auto libnmOpen = [] {
    void* handle = ::dlopen(platform::kNetworkManagerLibrary, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  };
  // Holds only while nothing earlier in this process has loaded libnm.
  ASSERT_FALSE(libnmOpen());
  GtkReachabilityServices services;
  auto watcher = services.reachabilityForInternetConnection();
  ASSERT_TRUE(watcher);
  EXPECT_TRUE(libnmOpen());
  EXPECT_EQ(watcher->flags(), std::optional<std::uint32_t>(kReachable));
  int changes = 0;
  ASSERT_TRUE(watcher->startNotifier([&] { ++changes; }));

  // The steps build on each other, and each expects flags that differ from those before it (Wi-Fi,
  // mobile, none, Wi-Fi, none, Wi-Fi), so a missed change cannot pass unnoticed. The last two
  // leave the primary connection alone: state 20 falls below NM_STATE_CONNECTED_LOCAL and gives 0,
  // state 70 does not.
  struct Step {
    std::function<void()> change;
    std::uint32_t flags;
    const char* what;
  } steps[] = {
      {[&] { setPrimary(mobileActive); }, kReachable | kIsWWAN, "mobile connection"},
      {[&] { setPrimary("/"); }, 0, "no primary connection"},
      {[&] { setPrimary(wifiActive); }, kReachable, "wifi again"},
      {[&] { setState(20); }, 0, "disconnected"},
      {[&] { setState(70); }, kReachable, "connected again"},
  };
  for (const auto& step : steps) {
    int before = changes;
    step.change();
    // Needs both a callback since the change and the new flags. One change may cause several
    // callbacks, so the count is only compared with its earlier value.
    EXPECT_TRUE(testing::waitUntil([&] { return changes > before && watcher->flags() == step.flags; })) << step.what;
    // Asked again so that a failed step prints the flags it got.
    EXPECT_EQ(watcher->flags(), std::optional<std::uint32_t>(step.flags)) << step.what;
  }
  watcher->stopNotifier();
  int stopped = changes;
  setPrimary(mobileActive);
  // flags() still follows the client after stopNotifier. Waiting for the new value proves that the
  // change has arrived, so an unchanged count means the callback is really disconnected.
  testing::waitUntil([&] { return watcher->flags() == (kReachable | kIsWWAN); });
  EXPECT_EQ(changes, stopped);
}

TEST(GtkNetworkRouteFallback, WithoutNetworkManagerGiosMonitorAnswers) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  GtkReachabilityServices services;
  auto watcher = services.reachabilityForInternetConnection();
  ASSERT_TRUE(watcher);
  // GIO's default monitor is one shared object, the same one the watcher uses. The expected value
  // comes from it because the network of the machine running the test is not known.
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  std::uint32_t expected = g_network_monitor_get_network_available(monitor) ? kReachable : 0;
  EXPECT_EQ(watcher->flags(), std::optional<std::uint32_t>(expected));
  EXPECT_TRUE(watcher->startNotifier([] {}));
}

}  // namespace
}  // namespace vyr::gtk
