/*
 * Exercises the user agent lock and the cached platform user agent on a simulated platform. The
 * lock cases pass an Owner's request to acquireLock and compare the tokens it collects, and the
 * log lines, with exact numbers. Those numbers hold only while the token counter starts at zero
 * for the case. The user agent cases call originalUserAgent, count the web views it had to create
 * and read the stored pair back from the user defaults, some of them after a simulated relaunch.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/sim/SimPlatform.h"
#include "host/NotificationCenter.h"
#include "host/VYRUserAgentUtil.h"
#include "platform/Fatal.h"

namespace vyr {
namespace {

// Each case runs in its own process, so the lock and the cached user agent start fresh.
class VYRUserAgentUtilTest : public ::testing::Test {
 protected:
  // Installed while the fixture is constructed, so the simulated platform is in place before the
  // body of a case makes its first call.
  std::shared_ptr<sim::SimPlatform> sim = sim::SimPlatform::install();
};

// A container's hold on the lock: its token field and what it was given.
struct Owner {
  // Stays 0 until the request is served; releaseLock sets it back to 0 through the reference it
  // takes.
  std::int64_t token = 0;
  // Keeps each token received, even after a release has cleared the field above, so a case can
  // still tell who was served and in which order.
  std::vector<std::int64_t> given;
  // The returned closure writes through this, so an Owner has to stay alive and in place for as
  // long as its request waits in the queue.
  VYRUserAgentUtil::LockRequest request() {
    return [this](std::int64_t t) {
      token = t;
      given.push_back(t);
    };
  }
};

// A free lock calls the request inside acquireLock, so the token is there on the next line. Only
// the hand-over in releaseLock logs "Gave lock", hence the empty log.
TEST_F(VYRUserAgentUtilTest, FirstRequestGetsTokenOneBeforeAcquireReturns) {
  Owner a;
  VYRUserAgentUtil::acquireLock(a.request());
  EXPECT_EQ(a.given, (std::vector<std::int64_t>{1}));
  EXPECT_TRUE(sim->logLines().empty());
}

TEST_F(VYRUserAgentUtilTest, WaitingRequestsAreServedInTheOrderTheyAsked) {
  Owner a, b, c, d;
  VYRUserAgentUtil::acquireLock(a.request());
  VYRUserAgentUtil::acquireLock(b.request());
  VYRUserAgentUtil::acquireLock(c.request());
  VYRUserAgentUtil::acquireLock(d.request());
  EXPECT_TRUE(b.given.empty() && c.given.empty() && d.given.empty());

  // Releasing token 1 serves the front of the queue before returning: b already holds 2 on the
  // next lines, while c and d still wait.
  VYRUserAgentUtil::releaseLock(a.token);
  EXPECT_EQ(a.token, 0);
  EXPECT_EQ(b.given, (std::vector<std::int64_t>{2}));
  EXPECT_TRUE(c.given.empty());
  VYRUserAgentUtil::releaseLock(b.token);
  VYRUserAgentUtil::releaseLock(c.token);
  EXPECT_EQ(c.given, (std::vector<std::int64_t>{3}));
  EXPECT_EQ(d.given, (std::vector<std::int64_t>{4}));
  // Token 1 is absent because acquireLock gave it out directly; the other three came from
  // hand-overs.
  EXPECT_EQ(sim->logLines(), (std::vector<std::string>{"Gave lock 2", "Gave lock 3", "Gave lock 4"}));

  VYRUserAgentUtil::releaseLock(d.token);
  EXPECT_EQ(d.token, 0);
}

// With nobody waiting, the release frees the lock but leaves the token counter at 1, so the next
// request gets 2 and not 1 again.
TEST_F(VYRUserAgentUtilTest, FreedLockGoesAtOnceToTheNextTokenNeverReused) {
  Owner a, b;
  VYRUserAgentUtil::acquireLock(a.request());
  VYRUserAgentUtil::releaseLock(a.token);
  EXPECT_EQ(a.token, 0);
  VYRUserAgentUtil::acquireLock(b.request());
  EXPECT_EQ(b.given, (std::vector<std::int64_t>{2}));
  EXPECT_TRUE(sim->logLines().empty());
}

TEST_F(VYRUserAgentUtilTest, ReleasingAZeroTokenDoesNothing) {
  Owner a, b;
  VYRUserAgentUtil::acquireLock(a.request());
  VYRUserAgentUtil::acquireLock(b.request());
  std::int64_t nothing = 0;
  // A variable holding 0 returns before the holder is compared, so a keeps the lock and b keeps
  // waiting.
  VYRUserAgentUtil::releaseLock(nothing);
  EXPECT_EQ(nothing, 0);
  EXPECT_TRUE(b.given.empty());
  EXPECT_TRUE(sim->logLines().empty());

  // Finish, view unload, destruction: the second and third releases are harmless.
  VYRUserAgentUtil::releaseLock(a.token);
  // The first release set a.token to 0, so these two return early. Were it still 1, the comparison
  // with the new holder 2 would be fatal.
  VYRUserAgentUtil::releaseLock(a.token);
  VYRUserAgentUtil::releaseLock(a.token);
  EXPECT_EQ(b.given, (std::vector<std::int64_t>{2}));
  EXPECT_EQ(b.token, 2);
}

// The holder check comes before the variable is cleared and before the queue is touched, so a
// refused call leaves the token, the queue and the registered user agent as they were.
TEST_F(VYRUserAgentUtilTest, ForeignTokenIsAFatalAssertionAndChangesNothing) {
  Owner a, b;
  VYRUserAgentUtil::acquireLock(a.request());
  VYRUserAgentUtil::acquireLock(b.request());
  std::int64_t stale = 7;
  try {
    VYRUserAgentUtil::releaseLock(stale);
    FAIL() << "no assertion";
  } catch (const platform::FatalAssertion& e) {
    EXPECT_EQ(e.message(), "Got token 7, expected 1");
  }
  EXPECT_EQ(stale, 7);
  EXPECT_TRUE(b.given.empty());

  try {
    // 2 is the token b will receive next, but it is refused as long as the holder is 1.
    VYRUserAgentUtil::setUserAgent("Other/1.0", 2);
    FAIL() << "no assertion";
  } catch (const platform::FatalAssertion& e) {
    EXPECT_EQ(e.message(), "Got token 2, expected 1");
  }
  EXPECT_EQ(sim->userDefaults().stringForKey("UserAgent"), std::nullopt);

  VYRUserAgentUtil::releaseLock(a.token);
  EXPECT_EQ(b.given, (std::vector<std::int64_t>{2}));
}

// A free lock is stored as holder 0, which a plain comparison with token 0 would accept; the
// separate check for that pair stops the call before it registers anything.
TEST_F(VYRUserAgentUtilTest, NobodyMaySetTheUserAgentWhileTheLockIsFree) {
  try {
    VYRUserAgentUtil::setUserAgent("Sneaky/1.0", 0);
    FAIL() << "no assertion";
  } catch (const platform::FatalAssertion& e) {
    EXPECT_EQ(e.message(), "Got token 0 while nobody holds the lock: the caller has no token");
  }
  EXPECT_EQ(sim->userDefaults().stringForKey("UserAgent"), std::nullopt);
}

// setUserAgent only registers a default, and registered defaults are not written to storage: even
// after synchronize the value is gone at the next launch.
TEST_F(VYRUserAgentUtilTest, HolderSetsTheRegisteredUserAgentWhichIsNeverStored) {
  Owner a;
  VYRUserAgentUtil::acquireLock(a.request());
  VYRUserAgentUtil::setUserAgent("Base/1.0 (42)", a.token);
  EXPECT_EQ(sim->userDefaults().stringForKey("UserAgent"), "Base/1.0 (42)");
  sim->userDefaults().synchronize();
  sim->relaunchUserDefaults();
  EXPECT_EQ(sim->userDefaults().objectForKey("UserAgent"), std::nullopt);
}

TEST_F(VYRUserAgentUtilTest, OwnerAskingAgainWhileHoldingGetsItsNewTokenKept) {
  // The waiting request writes into the same field that the release clears.
  Owner a;
  VYRUserAgentUtil::acquireLock(a.request());
  VYRUserAgentUtil::acquireLock(a.request());
  // The release clears token 1 and then runs the waiting request, which writes 2 into the same
  // field; clearing after the request would leave 0 here while 2 held the lock.
  VYRUserAgentUtil::releaseLock(a.token);
  EXPECT_EQ(a.token, 2);
  VYRUserAgentUtil::releaseLock(a.token);
  EXPECT_EQ(a.token, 0);

  Owner b;
  VYRUserAgentUtil::acquireLock(b.request());
  EXPECT_EQ(b.given, (std::vector<std::int64_t>{3})) << "the lock must be free again";
}

// With nothing stored, the text comes from a new web view and is written along with the version
// text made of model, system version and locale. The second call is answered from memory.
TEST_F(VYRUserAgentUtilTest, FirstLaunchAsksAWebViewAndStoresThePair) {
  const std::string base = sim->simDevice().facts.baseUserAgent;
  EXPECT_EQ(VYRUserAgentUtil::originalUserAgent(), base);
  EXPECT_EQ(sim->app().webViewsCreated, 1);
  EXPECT_EQ(VYRUserAgentUtil::originalUserAgent(), base);
  EXPECT_EQ(sim->app().webViewsCreated, 1) << "cached for the run";

  sim->relaunchUserDefaults();  // written to storage at once
  EXPECT_EQ(sim->userDefaults().stringForKey("Veyra-User-Agent"), base);
  EXPECT_EQ(sim->userDefaults().stringForKey("Veyra-User-Agent-Version"), "iPhone 9.3 en_US");
}

// No web view is needed when the stored text is not empty and the stored version equals the one
// built from the current device.
TEST_F(VYRUserAgentUtilTest, MatchingStoredPairIsUsedWithoutAWebView) {
  sim->userDefaults().setObject("Veyra-User-Agent", Value("Stored/2.0"));
  sim->userDefaults().setObject("Veyra-User-Agent-Version", Value("iPhone 9.3 en_US"));
  EXPECT_EQ(VYRUserAgentUtil::originalUserAgent(), "Stored/2.0");
  EXPECT_EQ(sim->app().webViewsCreated, 0);
}

TEST(VYRUserAgentUtilStoredPairTest, StaleOrMissingPairIsRecomputed) {
  struct Row {
    std::optional<std::string> storedAgent;
    std::optional<std::string> storedVersion;
  };
  const Row rows[] = {
      {"Stored/2.0", "iPad 9.3 en_US"},    // another device model
      {"Stored/2.0", "iPhone 9.2 en_US"},  // a system update
      {"Stored/2.0", "iPhone 9.3 sv_SE"},  // another locale
      {"Stored/2.0", std::nullopt},       {std::nullopt, "iPhone 9.3 en_US"},
      {"", "iPhone 9.3 en_US"},  // an empty text is no user agent
  };
  // Each row is one launch; the cache of the run is dropped between them as a locale change drops it.
  auto sim = sim::SimPlatform::install();
  // All rows share one process and one platform, so what the previous row left behind has to be
  // undone first: its cached text and the valid pair its call stored.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.storedVersion.value_or("(none)") + " / " + row.storedAgent.value_or("(none)"));
    VYRUserAgentUtil::onAppLocaleDidChange();
    auto& defaults = sim->userDefaults();
    defaults.removeObject("Veyra-User-Agent");
    defaults.removeObject("Veyra-User-Agent-Version");
    if (row.storedAgent) defaults.setObject("Veyra-User-Agent", Value(*row.storedAgent));
    if (row.storedVersion) defaults.setObject("Veyra-User-Agent-Version", Value(*row.storedVersion));
    // The counter keeps rising from row to row, so each row compares with its own starting value.
    int created = sim->app().webViewsCreated;

    EXPECT_EQ(VYRUserAgentUtil::originalUserAgent(), sim->simDevice().facts.baseUserAgent);
    EXPECT_EQ(sim->app().webViewsCreated, created + 1);
    EXPECT_EQ(defaults.stringForKey("Veyra-User-Agent"), sim->simDevice().facts.baseUserAgent);
    EXPECT_EQ(defaults.stringForKey("Veyra-User-Agent-Version"), "iPhone 9.3 en_US");
  }
}

TEST_F(VYRUserAgentUtilTest, LocaleChangeRecomputesAndStoresTheNewPair) {
  VYRUserAgentUtil::originalUserAgent();
  ASSERT_EQ(sim->app().webViewsCreated, 1);

  sim->simDevice().facts.locale = "de_DE";
  sim->simDevice().facts.baseUserAgent = "Mozilla/5.0 (iPhone; de)";
  // Posting only empties the cache; the new device facts are read by the next originalUserAgent
  // call, which finds en_US stored against de_DE and asks a web view again.
  NotificationCenter::defaultCenter().post("NSCurrentLocaleDidChangeNotification");
  EXPECT_EQ(VYRUserAgentUtil::originalUserAgent(), "Mozilla/5.0 (iPhone; de)");
  EXPECT_EQ(sim->app().webViewsCreated, 2);
  sim->relaunchUserDefaults();
  EXPECT_EQ(sim->userDefaults().stringForKey("Veyra-User-Agent"), "Mozilla/5.0 (iPhone; de)");
  EXPECT_EQ(sim->userDefaults().stringForKey("Veyra-User-Agent-Version"), "iPhone 9.3 de_DE");

  // Subscribed again when the emptied cache was refilled.
  sim->simDevice().facts.locale = "fr_FR";
  NotificationCenter::defaultCenter().post("NSCurrentLocaleDidChangeNotification");
  VYRUserAgentUtil::originalUserAgent();
  EXPECT_EQ(sim->app().webViewsCreated, 3);
  EXPECT_EQ(sim->userDefaults().stringForKey("Veyra-User-Agent-Version"), "iPhone 9.3 fr_FR");
}

// The utility subscribes to the locale notification alone, so another one leaves the cache filled
// and the count at 1.
TEST_F(VYRUserAgentUtilTest, OtherNotificationsKeepTheCache) {
  VYRUserAgentUtil::originalUserAgent();
  NotificationCenter::defaultCenter().post("UIApplicationDidBecomeActiveNotification");
  VYRUserAgentUtil::originalUserAgent();
  EXPECT_EQ(sim->app().webViewsCreated, 1);
}

// The empty text is returned, but both writes are skipped, so after a relaunch neither key exists.
TEST_F(VYRUserAgentUtilTest, EmptyAnswerOfTheWebViewIsNotKeptForLaterLaunches) {
  sim->simDevice().facts.baseUserAgent = "";
  EXPECT_EQ(VYRUserAgentUtil::originalUserAgent(), "");
  sim->relaunchUserDefaults();
  EXPECT_EQ(sim->userDefaults().objectForKey("Veyra-User-Agent"), std::nullopt);
  EXPECT_EQ(sim->userDefaults().objectForKey("Veyra-User-Agent-Version"), std::nullopt);
}

}  // namespace
}  // namespace vyr
