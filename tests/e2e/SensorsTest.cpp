// Locations in the real engine: the page's position from GeoClue's own daemon on a private
// system bus (fed by an NMEA socket, allowed by a test agent), while the engine's own
// navigator.geolocation stays refused.
#include "backends/gtk/testing/GeoClueTestSupport.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// The bus outlives the host: it is a member, ended after the host's teardown.
class GeoClueStory : public HostStory {
 protected:
  gtk::testing::PrivateBus bus;
  std::string socketPath = bus.scratch() + "/nmea.sock";
  gtk::testing::NmeaServer nmea{socketPath};
};

TEST_F(GeoClueStory, PositionReachesThePageAndTheEnginesOwnStaysRefused) {
  ASSERT_TRUE(bus.ok());
  nmea.setFix(48.1173, 11.5167, 545.4, "123519.00");
  ASSERT_TRUE(gtk::testing::startGeoClue(bus, socketPath));
  gtk::testing::TestAgent agent(bus.connection(), true);
  ASSERT_TRUE(gtk::testing::waitUntil([&] { return agent.registered; }, 10));
  writeApp(R"(<feature name="Geolocation"><param name="ios-package" value="VYRLocation"/></feature>)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script><script>
    document.addEventListener('deviceready', function () {
      veyra.geolocation.getCurrentPosition({ enableHighAccuracy: true }).then(function (p) { window.position = p; },
        function (e) { window.position = { failed: JSON.stringify(e) }; });
      navigator.geolocation.getCurrentPosition(function () { window.engine = 'allowed'; },
        function (e) { window.engine = e.code; });
    });
  </script></head><body></body></html>)");
  start();
  ASSERT_TRUE(waitFor("window.position !== undefined && window.engine !== undefined", 20))
      << eval("JSON.stringify([window.position, window.engine])");
  EXPECT_EQ(eval("String(window.position.failed)"), "undefined");
  EXPECT_EQ(eval("window.position.latitude.toFixed(4) + ' ' + window.position.longitude.toFixed(4)"), "48.1173 11.5167");
  EXPECT_EQ(eval("window.position.altitude.toFixed(1)"), "545.4");
  EXPECT_EQ(eval("[window.position.heading, window.position.velocity].join(' ')"), "-1 -1");
  EXPECT_EQ(eval("window.position.timestamp > 1.6e12"), "true");
  EXPECT_EQ(eval("String(window.engine)"), "1");  // PERMISSION_DENIED
}

}  // namespace
}  // namespace vyr::e2e
