/*
 * Checks first the pure mapping from flags to status, then the plugin in a simulated app whose
 * network flags the tests change. The connection tests call getConnectionInfo and compare the
 * whole list of types sent to that callback, so an answer too many fails as surely as one too few.
 */
#include "plugins/network-information/VYRConnection.h"

#include "plugins/testing/SensorServiceTestSupport.h"

namespace vyr {
namespace {

using namespace platform::reachability;

TEST(VYRReachabilityStatus, FlagsMapToStatusInTheOrderOfTheRules) {
  // Neighbouring rows fix the order of the rules. Reachable with a connection required is
  // NotReachable, but adding the WWAN flag makes it ReachableViaWWAN, because that flag is looked
  // at first. An intervention flag cancels the on-demand rule, yet the last row is still WiFi
  // because no connection is required.
  struct Row {
    std::uint32_t flags;
    NetworkStatus status;
  } rows[] = {
      {0, NetworkStatus::NotReachable},
      {kIsWWAN, NetworkStatus::NotReachable},
      {kReachable, NetworkStatus::ReachableViaWiFi},
      {kReachable | kIsWWAN, NetworkStatus::ReachableViaWWAN},
      {kReachable | kIsWWAN | kConnectionRequired, NetworkStatus::ReachableViaWWAN},
      {kReachable | kConnectionRequired, NetworkStatus::NotReachable},
      {kReachable | kConnectionRequired | kConnectionOnTraffic, NetworkStatus::ReachableViaWiFi},
      {kReachable | kConnectionRequired | kConnectionOnDemand, NetworkStatus::ReachableViaWiFi},
      {kReachable | kConnectionRequired | kConnectionOnDemand | kInterventionRequired, NetworkStatus::NotReachable},
      {kReachable | kConnectionOnTraffic | kInterventionRequired, NetworkStatus::ReachableViaWiFi},
  };
  // The flags of a failing row are printed in hexadecimal, where single bits are easier to pick
  // out.
  for (const auto& row : rows) EXPECT_EQ(VYRReachability::statusForFlags(row.flags), row.status) << std::hex << row.flags;
}

class VYRConnectionTest : public testing::SensorServiceTest {
 protected:
  void route(std::optional<std::uint32_t> flags) {
    // Sets the flags and lets the resulting notification run, unlike a direct write to
    // currentFlags, which announces nothing.
    sim->network().setFlags(flags);
    sim->loop().drain();
  }
  std::vector<std::string> types(const std::string& id) {
    std::vector<std::string> seen;
    for (const auto& answer : answers(id)) {
      // Each answer must be a success that keeps its callback open, or later changes could not
      // reach it.
      EXPECT_EQ(answer.status, 1);
      EXPECT_TRUE(answer.keepCallback);
      seen.push_back(answer.message && answer.message->isString() ? answer.message->asString() : "?");
    }
    return seen;
  }
  static void post(const char* name) { NotificationCenter::defaultCenter().post(name); }
  VYRConnection& connection() { return static_cast<VYRConnection&>(*vc->getCommandInstance("NetworkStatus")); }
};

TEST_F(VYRConnectionTest, RouteAtStartMapsToTheType) {
  struct Row {
    std::optional<std::uint32_t> flags;
    std::string type;
  } rows[] = {{sim::SimReachabilityServices::kWifi, "wifi"},
              {sim::SimReachabilityServices::kCellular, "cellular"},
              // A cellular route that still needs a connection set up is none yet.
              {sim::SimReachabilityServices::kCellular | kConnectionRequired, "none"},
              {0, "none"},
              {std::nullopt, "none"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    // The type is first read when the plugin initialises, so each row needs a new app. The
    // framework has already run SetUp once, hence the TearDown first; its own final TearDown ends
    // the last row.
    TearDown();
    SetUp();
    // The flags are set while the platform is prepared, before the plugin reads them.
    startApp("", [&](sim::SimPlatform& p) { p.network().currentFlags = row.flags; });
    call("NetworkStatus", "Net1", "getConnectionInfo");
    EXPECT_EQ(types("Net1"), std::vector<std::string>{row.type});
  }
}

TEST_F(VYRConnectionTest, ChangesReachTheLatestCallerOnlyWhenTheTypeChanges) {
  startApp();
  call("NetworkStatus", "Net1", "getConnectionInfo");
  route(sim::SimReachabilityServices::kCellular);
  route(sim::SimReachabilityServices::kCellular);  // reported again, same type: nothing
  route(0);
  EXPECT_EQ(types("Net1"), (std::vector<std::string>{"wifi", "cellular", "none"}));
  call("NetworkStatus", "Net2", "getConnectionInfo");
  route(sim::SimReachabilityServices::kWifi);
  // Still three: the change to wifi went to Net2 alone, whose first entry is the type at the
  // moment it asked.
  EXPECT_EQ(types("Net1").size(), 3u);
  EXPECT_EQ(types("Net2"), (std::vector<std::string>{"none", "wifi"}));
}

TEST_F(VYRConnectionTest, NotificationWithoutAWatcherIsIgnored) {
  startApp();
  call("NetworkStatus", "Net1", "getConnectionInfo");
  // The route is really gone but nobody is told. Had the notification below caused a new reading,
  // the type would have become "none".
  sim->network().currentFlags = 0;
  NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification, std::string("not a watcher"));
  EXPECT_EQ(types("Net1"), std::vector<std::string>{"wifi"});
  EXPECT_EQ(connection().connectionType, "wifi");
}

TEST_F(VYRConnectionTest, BackgroundSilencesChangesAndResumeTellsOnlyAChangedType) {
  startApp();
  call("NetworkStatus", "Net1", "getConnectionInfo");
  post(notifications::kAppDidEnterBackground);
  route(sim::SimReachabilityServices::kCellular);
  // The change to cellular happened with the notifier stopped, so only the first answer is there
  // until the app returns.
  EXPECT_EQ(types("Net1").size(), 1u);
  post(notifications::kAppWillEnterForeground);
  sim->loop().drain();
  EXPECT_EQ(types("Net1"), (std::vector<std::string>{"wifi", "cellular"}));
  post(notifications::kAppDidEnterBackground);
  // The type goes to none and back to cellular in the background. On return it equals the stored
  // one, so nothing is sent.
  route(0);
  route(sim::SimReachabilityServices::kCellular);
  post(notifications::kAppWillEnterForeground);
  sim->loop().drain();
  EXPECT_EQ(types("Net1").size(), 2u);
  // Shows that the notifier is running again after the second return.
  route(sim::SimReachabilityServices::kWifi);
  EXPECT_EQ(types("Net1").back(), "wifi");
}

TEST_F(VYRConnectionTest, RefusedWatcherAnswersNone) {
  // With the watcher refused, the plugin holds no reachability object: it answers "none", and a
  // return to the foreground ends early without a second answer.
  startApp("", [](sim::SimPlatform& p) { p.network().refuseWatchers = true; });
  call("NetworkStatus", "Net1", "getConnectionInfo");
  EXPECT_EQ(types("Net1"), std::vector<std::string>{"none"});
  post(notifications::kAppWillEnterForeground);
  EXPECT_EQ(types("Net1").size(), 1u);
}

}  // namespace
}  // namespace vyr
