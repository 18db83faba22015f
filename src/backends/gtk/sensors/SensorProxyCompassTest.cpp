/*
 * Runs the heading source against a mocked compass service on a private system bus. The fixture
 * sets up the mock's properties and claim behaviour, turns the compass by updating a property, and
 * records what the delegate receives. The cases cover filtered headings, stopping, a refused
 * claim, a missing compass and an absent service.
 */
#include "backends/gtk/sensors/SensorProxyCompass.h"

#include "backends/gtk/testing/PrivateBusTestSupport.h"
#include "platform/Location.h"

namespace vyr::gtk {
namespace {

constexpr const char* kProxy = "net.hadess.SensorProxy";
constexpr const char* kCompass = "/net/hadess/SensorProxy/Compass";
constexpr const char* kInterface = "net.hadess.SensorProxy.Compass";

class Recorder : public platform::HeadingSourceDelegate {
 public:
  void headingSource(platform::HeadingSource&, const platform::Heading& heading) override { headings.push_back(heading.magneticHeading); }
  void headingSource(platform::HeadingSource&, const platform::Error& error) override { failures.push_back(error.code); }
  std::vector<double> headings;
  std::vector<long> failures;
};

// iio-sensor-proxy's compass as a generic mock on a private system bus; the claim either
// succeeds or is refused as the real bus policy refuses it.
class SensorProxyCompassTest : public ::testing::Test {
 protected:
  // `claimCode` is the Python that the mock runs for ClaimCompass: empty code succeeds, and code
  // that raises refuses the claim.
  void startProxy(bool hasCompass, const char* claimCode) {
    ASSERT_TRUE(bus.ok());
    bus.spawn({testing::PrivateBus::kPython, "-m", "dbusmock", "-s", kProxy, kCompass, kInterface});
    // The mock is a separate process, so its name must be on the bus before it can be configured.
    ASSERT_TRUE(bus.waitForName(kProxy));
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "HasCompass", g_variant_new_boolean(hasCompass));
    g_variant_builder_add(&properties, "{sv}", "CompassHeading", g_variant_new_double(90));
    // g_variant_new takes over the builder's contents for the a{sv} argument, so the builder needs
    // no clearing.
    bus.call(kProxy, kCompass, "org.freedesktop.DBus.Mock", "AddProperties", g_variant_new("(sa{sv})", kInterface, &properties), true);
    for (const char* method : {"ClaimCompass", "ReleaseCompass"}) {
      // The release succeeds in every case; only the claim varies.
      const char* code = std::string_view(method) == "ClaimCompass" ? claimCode : "";
      bus.call(kProxy, kCompass, "org.freedesktop.DBus.Mock", "AddMethod", g_variant_new("(sssss)", kInterface, method, "", "", code), true);
    }
  }
  // The mock sends PropertiesChanged for the update, which is what makes the source look at the
  // heading again.
  void turnTo(double degrees) {
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&changed, "{sv}", "CompassHeading", g_variant_new_double(degrees));
    bus.call(kProxy, kCompass, "org.freedesktop.DBus.Mock", "UpdateProperties", g_variant_new("(sa{sv})", kInterface, &changed), true);
  }
  testing::PrivateBus bus;
  // The source holds its delegate weakly, so the fixture has to keep the recorder alive.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(SensorProxyCompassTest, ClaimedCompassReportsHeadingsBeyondTheFilter) {
  startProxy(true, "");
  SensorProxyHeadingServices services;
  auto source = services.createHeadingSource();
  source->setDelegate(recorder);
  ASSERT_TRUE(source->headingAvailable());
  source->setHeadingFilter(5);
  source->startUpdatingHeading();
  // The first heading is the cached 90, delivered without any turn.
  ASSERT_TRUE(testing::waitUntil([&] { return !recorder->headings.empty(); }));
  EXPECT_EQ(recorder->headings.front(), 90);
  turnTo(93);  // within the filter
  turnTo(120);
  ASSERT_TRUE(testing::waitUntil([&] { return recorder->headings.size() >= 2; }));
  // 93 is only 3 degrees from 90 and is dropped; 120 is 30 degrees away and is reported.
  EXPECT_EQ(recorder->headings, (std::vector<double>{90, 120}));
  turnTo(359);  // 121 degrees the short way round
  ASSERT_TRUE(testing::waitUntil([&] { return recorder->headings.size() >= 3; }));
  source->stopUpdatingHeading();
  // 10 is 11 degrees from 359, beyond the filter of 5, so only the stop can keep it out.
  turnTo(10);
  // The condition never holds, so this waits its full limit and gives a stray heading time to
  // arrive.
  testing::waitUntil([] { return false; }, 0.3);
  EXPECT_EQ(recorder->headings, (std::vector<double>{90, 120, 359}));
  EXPECT_TRUE(recorder->failures.empty());
}

TEST_F(SensorProxyCompassTest, RefusedClaimOrMissingCompassIsNoHeading) {
  // Each row fails for one reason alone: the first has a compass but refuses the claim, the second
  // would grant the claim but has no compass.
  struct Row {
    bool hasCompass;
    const char* claim;
  } rows[] = {{true, "raise dbus.exceptions.DBusException('not allowed', name='org.freedesktop.DBus.Error.AccessDenied')"},
              {false, ""}};
  startProxy(rows[0].hasCompass, rows[0].claim);
  SensorProxyHeadingServices services;
  EXPECT_FALSE(services.createHeadingSource()->headingAvailable()) << "refused claim";
  // Starting anyway reports the heading failure.
  auto source = services.createHeadingSource();
  source->setDelegate(recorder);
  source->startUpdatingHeading();
  // The failure is reported inside startUpdatingHeading(), so there is nothing to wait for.
  ASSERT_EQ(recorder->failures, std::vector<long>{platform::kLocationErrorHeadingFailure});

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "HasCompass", g_variant_new_boolean(rows[1].hasCompass));
  bus.call(kProxy, kCompass, "org.freedesktop.DBus.Mock", "UpdateProperties", g_variant_new("(sa{sv})", kInterface, &properties), true);
  bus.call(kProxy, kCompass, "org.freedesktop.DBus.Mock", "AddMethod",
           g_variant_new("(sssss)", kInterface, "ClaimCompass", "", "", rows[1].claim), true);
  // A new source is needed, because each one remembers its first answer about availability.
  EXPECT_FALSE(services.createHeadingSource()->headingAvailable()) << "no compass";
}

// With no owner of the name the probe answers Absent, no proxy is created, and availability is
// false without a claim being tried.
TEST(SensorProxyCompassAbsent, NoProxyOnTheBusIsNoHeading) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  SensorProxyHeadingServices services;
  EXPECT_FALSE(services.createHeadingSource()->headingAvailable());
}

}  // namespace
}  // namespace vyr::gtk
