/*
 * Drives the geolocation service with page calls against a simulated GPS and checks what the
 * callbacks hear and when the location manager runs. A test starts an app, sends getLocation,
 * addWatch or clearWatch, may then deliver a fix, a failure or an authorization change, and reads
 * the answers recorded under each callback id. The rule behind the expectations is that updates
 * run only while a one-shot caller or a watch waits: a fix uses up the one-shots, while a watch
 * stays until it is cleared or the page resets. Answers are compared as JSON text, so the order of
 * the keys counts.
 */
#include "plugins/geolocation/VYRLocation.h"

#include "base/Json.h"
#include "plugins/testing/SensorServiceTestSupport.h"

namespace vyr {
namespace {

constexpr const char* kDisabled = R"({"code":1,"message":"Location services are disabled."})";

// The fixed values differ from one another, so two fields swapped on the way to the page would
// show up in the compared text.
platform::Location fix(double latitude, double timestamp = 800000000.5) {
  return platform::Location{latitude, 13.25, 34, timestamp, 5, 3, 90, 1.5};
}

class VYRLocationTest : public testing::SensorServiceTest {
 protected:
  // at(0) throws while no manager exists, so the tests call the service before they look at its
  // manager.
  sim::SimLocationManager& manager() { return *sim->gps().managers().at(0); }
  VYRLocation& location() { return static_cast<VYRLocation&>(*vc->getCommandInstance("Geolocation")); }
  // Drains the run loop after the fix, so that work queued by the delivery has run before the test
  // reads the answers.
  void deliver(const platform::Location& location) {
    sim->gps().deliverLocation(location);
    sim->loop().drain();
  }
  // The expected text for a fix made with the default timestamp. The page gets milliseconds since
  // 1970 while a fix counts seconds from 2001: 800000000.5 + 978307200 = 1778307200.5 seconds,
  // which is 1778307200500.
  static std::string position(double latitude) {
    return R"({"latitude":)" + *encodeJson(Value(latitude)) + R"(,"longitude":13.25,"altitude":34,"accuracy":5,)"
           R"("altitudeAccuracy":3,"heading":90,"velocity":1.5,"timestamp":1778307200500})";
  }
};

// The one-shot hears nothing until a fix arrives, then gets exactly one answer and its callback is
// released.
TEST_F(VYRLocationTest, OneShotWaitsForTheNextFixGetsEveryFieldAndStopsTheUpdates) {
  startApp();
  call("Geolocation", "Get1", "getLocation", {false});
  EXPECT_TRUE(answers("Get1").empty());
  EXPECT_TRUE(manager().updating);
  deliver(fix(52.5));
  auto answer = last("Get1");
  EXPECT_EQ(answer.status, 1);
  EXPECT_FALSE(answer.keepCallback);
  EXPECT_EQ(json(answer), position(52.5));
  EXPECT_EQ(answers("Get1").size(), 1u);
  // Nobody watches: the fix ends the updates.
  EXPECT_FALSE(manager().updating);
  EXPECT_FALSE(location().locationStarted);
}

// The flag picks both settings together: high accuracy gives a filter of 5 with the best accuracy,
// the low mode gives 10 with the ten-meter one.
TEST_F(VYRLocationTest, AccuracyModeSetsFilterAndDesiredAccuracy) {
  struct Row {
    Value highAccuracy;
    double filter;
    double accuracy;
  } rows[] = {{true, 5, platform::kLocationAccuracyBest},
              {false, 10, platform::kLocationAccuracyNearestTenMeters},
              // Not a flag: the default, low accuracy.
              {Value("yes"), 10, platform::kLocationAccuracyNearestTenMeters}};
  startApp();
  for (const auto& row : rows) {
    call("Geolocation", "Get", "getLocation", {row.highAccuracy});
    EXPECT_EQ(manager().distanceFilter, row.filter) << *encodeJson(row.highAccuracy);
    EXPECT_EQ(manager().desiredAccuracy, row.accuracy) << *encodeJson(row.highAccuracy);
    // The fix answers the one-shot and so ends the updates, which lets the next row start them
    // afresh in its own mode.
    deliver(fix(1));
  }
  call("Geolocation", "NoArguments", "getLocation");
  EXPECT_EQ(manager().distanceFilter, 10);
}

// A watch gets one answer per fix, each with the callback kept, and the third fix adds none
// because the watch was cleared before it.
TEST_F(VYRLocationTest, WatchHearsEveryFixWithItsCallbackKeptUntilCleared) {
  startApp();
  call("Geolocation", "Watch1", "addWatch", {"w1", true});
  deliver(fix(1));
  deliver(fix(2));
  auto heard = answers("Watch1");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].keepCallback && heard[1].keepCallback);
  EXPECT_EQ(json(heard[1]), position(2));
  EXPECT_TRUE(manager().updating);
  call("Geolocation", "", "clearWatch", {"w1"});
  EXPECT_FALSE(manager().updating);
  deliver(fix(3));
  EXPECT_EQ(answers("Watch1").size(), 2u);
}

TEST_F(VYRLocationTest, OneShotWhileWatchRunsIsAnsweredFromTheLastFixOrWaitsForTheFirst) {
  startApp();
  call("Geolocation", "Watch1", "addWatch", {"w1", false});
  // Running, no fix yet: the caller waits for the first one rather than hearing code 2.
  call("Geolocation", "Early", "getLocation", {false});
  EXPECT_TRUE(answers("Early").empty());
  // A second request in the same mode joins the running updates, so the start count stays at 1.
  EXPECT_EQ(manager().starts, 1);
  deliver(fix(7, 800000000.5));
  EXPECT_EQ(json(last("Early")), position(7));
  EXPECT_FALSE(last("Early").keepCallback);

  // However old the stored fix, a caller in the running mode hears it at once.
  sim->simClock().advance(3600);
  call("Geolocation", "Late", "getLocation", {false});
  EXPECT_EQ(json(last("Late")), position(7));
  EXPECT_EQ(manager().starts, 1);

  // Another mode restarts the updates and waits for their fix.
  call("Geolocation", "Precise", "getLocation", {true});
  EXPECT_TRUE(answers("Precise").empty());
  // A change of mode costs a new start, and the fix of 7 stored under the old mode is not used to
  // answer the new caller.
  EXPECT_EQ(manager().starts, 2);
  EXPECT_EQ(manager().distanceFilter, 5);
  deliver(fix(8));
  EXPECT_EQ(json(last("Precise")), position(8));
  // The watch heard the fixes 7 and 8 and nothing else: answering the late caller from the stored
  // fix does not repeat it to the watch.
  EXPECT_EQ(answers("Watch1").size(), 2u);
}

// Both lists must be empty before updates stop. Clearing an unknown id changes nothing, and
// clearing w1 still leaves Get1 waiting, so only the fix that answers Get1 ends them.
TEST_F(VYRLocationTest, ClearingTheLastWatchKeepsUpdatesForCallersStillWaiting) {
  startApp();
  call("Geolocation", "Watch1", "addWatch", {"w1", false});
  call("Geolocation", "Get1", "getLocation", {false});
  call("Geolocation", "", "clearWatch", {"unknown"});
  EXPECT_TRUE(manager().updating);
  call("Geolocation", "", "clearWatch", {"w1"});
  EXPECT_TRUE(manager().updating);
  deliver(fix(4));
  EXPECT_EQ(json(last("Get1")), position(4));
  EXPECT_TRUE(answers("Watch1").empty());
  EXPECT_FALSE(manager().updating);
}

TEST_F(VYRLocationTest, WatchIdentifiersThatAreNoTextStillMatchTheirClear) {
  startApp();
  struct Row {
    Value id;
  } rows[] = {{5}, {2.5}, {Value()}, {Value(Object{{"a", 1}})}};
  // Each row adds and clears one watch. If the two calls built different keys, the watch would
  // remain and the updates would go on running.
  for (const auto& row : rows) {
    call("Geolocation", "W", "addWatch", {row.id});
    EXPECT_TRUE(manager().updating) << *encodeJson(row.id);
    call("Geolocation", "", "clearWatch", {row.id});
    EXPECT_FALSE(manager().updating) << *encodeJson(row.id);
  }
  // Missing identifiers on both sides are the same (null) watch.
  call("Geolocation", "W", "addWatch");
  call("Geolocation", "", "clearWatch");
  EXPECT_FALSE(manager().updating);
  // The text and the number share the key 5, so a watch added under one form is cleared, or
  // replaced, by the other.
  EXPECT_EQ(VYRLocation::watchKey(Value("5")), "5");
  EXPECT_EQ(VYRLocation::watchKey(Value(5)), "5");
}

// With services off a one-shot is answered at once and forgotten, while a watch hears the same
// error but remains registered without any updates running.
TEST_F(VYRLocationTest, DisabledServicesAnswerTheCallerAndKeepTheWatch) {
  startApp("", [](sim::SimPlatform& p) { p.gps().enabled = false; });
  call("Geolocation", "Get1", "getLocation", {true});
  EXPECT_EQ(last("Get1").status, 9);
  EXPECT_EQ(json(last("Get1")), kDisabled);
  EXPECT_FALSE(last("Get1").keepCallback);

  call("Geolocation", "Watch1", "addWatch", {"w1", true});
  EXPECT_EQ(json(last("Watch1")), kDisabled);
  // The watch stays registered, so the page keeps its callback.
  EXPECT_TRUE(last("Watch1").keepCallback);
  // The registration is checked in the map itself, since with no updates running no fix could show
  // that the watch is still there.
  EXPECT_EQ(location().locationData->watchCallbacks.count("w1"), 1u);
  EXPECT_FALSE(manager().updating);
}

// A refusal is reported to whoever waits, not just to the caller whose request ran into it, so the
// watch hears the one-shot's refusal as well.
TEST_F(VYRLocationTest, RefusedAuthorizationReachesEveryWaitingCaller) {
  struct Row {
    int status;
    std::string message;
  } rows[] = {{platform::kAuthorizationStatusRestricted, "Application's use of location services is restricted."},
              {platform::kAuthorizationStatusDenied, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    // The fixture has already set up one app for the test. Each row replaces it, because the
    // authorization has to be in place when the app starts.
    TearDown();
    SetUp();
    startApp("", [&](sim::SimPlatform& p) { p.gps().authorization = row.status; });
    call("Geolocation", "Watch1", "addWatch", {"w1", false});
    call("Geolocation", "Get1", "getLocation", {true});
    // The message is pasted in unescaped, which works because neither row's text holds a quotation
    // mark or a backslash.
    std::string expected = R"({"code":1,"message":")" + row.message + R"("})";
    EXPECT_EQ(json(last("Get1")), expected);
    EXPECT_FALSE(last("Get1").keepCallback);
    ASSERT_EQ(answers("Watch1").size(), 2u);  // at its own start and at the one-shot's
    EXPECT_EQ(json(last("Watch1")), expected);
    EXPECT_TRUE(last("Watch1").keepCallback);
    EXPECT_FALSE(manager().updating);
  }
}

// While the user is undecided, the usage keys of the app choose the request: with both keys only
// the "always" request is made, with the second key alone the "when in use" one, and with neither
// a warning is logged and nobody is asked.
TEST_F(VYRLocationTest, UndecidedUserIsAskedByTheUsageKeyAndTheDecisionStartsOrRefuses) {
  struct Row {
    std::string info;
    int always, whenInUse;
    bool warned;
  } rows[] = {
      {"<key>NSLocationAlwaysUsageDescription</key><string>maps</string>"
       "<key>NSLocationWhenInUseUsageDescription</key><string>maps</string>", 1, 0, false},
      {"<key>NSLocationWhenInUseUsageDescription</key><string>maps</string>", 0, 1, false},
      {"<key>CFBundleName</key><string>App</string>", 0, 0, true},
  };
  const std::string warning =
      "[Warning] No NSLocationAlwaysUsageDescription or NSLocationWhenInUseUsageDescription key is defined in the Info.plist file.";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.info);
    TearDown();
    SetUp();
    startApp(row.info, [](sim::SimPlatform& p) { p.gps().authorization = platform::kAuthorizationStatusNotDetermined; });
    call("Geolocation", "Get1", "getLocation", {true});
    EXPECT_EQ(manager().alwaysAuthorizationRequests, row.always);
    EXPECT_EQ(manager().authorizationRequests, row.whenInUse);
    EXPECT_EQ(logged(warning), row.warned);
    // Until the decision comes the caller just waits: no updates run, and it hears neither a fix
    // nor an error.
    EXPECT_FALSE(manager().updating);
    EXPECT_TRUE(answers("Get1").empty());
  }
  // The last app asked nobody; the user's decision still proceeds with the mode asked for.
  sim->gps().setAuthorizationStatus(platform::kAuthorizationStatusAuthorizedWhenInUse);
  EXPECT_TRUE(manager().updating);
  // 5 is the high-accuracy filter, so the flag given to getLocation was remembered across the wait
  // for the decision.
  EXPECT_EQ(manager().distanceFilter, 5);
  deliver(fix(9));
  EXPECT_EQ(json(last("Get1")), position(9));
}

// The caller waits through the request, and a refusal that comes later ends the wait with code 1
// instead of leaving the callback open.
TEST_F(VYRLocationTest, RefusalAfterTheRequestAnswersTheCallerWithCodeOne) {
  startApp("<key>NSLocationWhenInUseUsageDescription</key><string>maps</string>",
           [](sim::SimPlatform& p) { p.gps().authorization = platform::kAuthorizationStatusNotDetermined; });
  call("Geolocation", "Get1", "getLocation", {false});
  sim->gps().setAuthorizationStatus(platform::kAuthorizationStatusDenied);
  sim->loop().drain();
  EXPECT_EQ(json(last("Get1")), R"({"code":1,"message":""})");
  EXPECT_FALSE(manager().updating);
}

// A decision starts updates only for somebody who waits. Get1 is served by the first one, so the
// later status changes must add neither a start nor a request, and both counts stay at 1.
TEST_F(VYRLocationTest, DecisionWithNobodyWaitingStartsNothing) {
  startApp("<key>NSLocationWhenInUseUsageDescription</key><string>maps</string>",
           [](sim::SimPlatform& p) { p.gps().authorization = platform::kAuthorizationStatusNotDetermined; });
  call("Geolocation", "Get1", "getLocation", {false});
  sim->gps().setAuthorizationStatus(platform::kAuthorizationStatusAuthorizedWhenInUse);
  deliver(fix(1));
  ASSERT_EQ(answers("Get1").size(), 1u);
  EXPECT_FALSE(manager().updating);
  // Later reports of the status find nobody waiting.
  sim->gps().setAuthorizationStatus(platform::kAuthorizationStatusNotDetermined);
  sim->gps().setAuthorizationStatus(platform::kAuthorizationStatusAuthorizedAlways);
  EXPECT_FALSE(manager().updating);
  EXPECT_EQ(manager().starts, 1);
  EXPECT_EQ(manager().authorizationRequests, 1);
}

// The unknown-location error is passing: it is reported as code 2 and the updates go on. A denial
// becomes code 1 and stops them. The last row's code is neither of these, and it is reported as 2
// but stops them too.
TEST_F(VYRLocationTest, PlatformFailuresReachCallersAndOnlyLastingOnesStopTheUpdates) {
  struct Row {
    long code;
    int pageCode;
    bool stillUpdating;
  } rows[] = {{platform::kLocationErrorLocationUnknown, 2, true}, {platform::kLocationErrorDenied, 1, false}, {2, 2, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    TearDown();
    SetUp();
    startApp();
    call("Geolocation", "Watch1", "addWatch", {"w1", false});
    call("Geolocation", "Get1", "getLocation", {false});
    sim->gps().failWithError(platform::Error{"kCLErrorDomain", row.code, "The operation couldn't be completed.", {}, "no signal"});
    sim->loop().drain();
    // The log takes the error's last field, "no signal", while the page is given the description.
    EXPECT_TRUE(logged("locationManager::didFailWithError no signal"));
    std::string expected = R"({"code":)" + std::to_string(row.pageCode) + R"(,"message":"The operation couldn't be completed."})";
    EXPECT_EQ(json(last("Get1")), expected);
    EXPECT_FALSE(last("Get1").keepCallback);
    EXPECT_EQ(json(last("Watch1")), expected);
    EXPECT_TRUE(last("Watch1").keepCallback);
    EXPECT_EQ(manager().updating, row.stillUpdating);
    // The service's own flag has to follow the manager, or a later request would misjudge whether
    // updates are running.
    EXPECT_EQ(location().locationStarted, row.stillUpdating);
  }
}

// The fix has already answered Get1 and stopped the updates, so a failure that arrives afterwards
// has nobody to reach and its answer count stays at 1.
TEST_F(VYRLocationTest, FailureWhileStoppedOnlyLogs) {
  startApp();
  call("Geolocation", "Get1", "getLocation", {false});
  deliver(fix(1));
  // Calls the delegate method directly, bypassing the simulated GPS. The error carries no last
  // field, hence the (null) in the log.
  location().locationManager(manager(), platform::Error{"kCLErrorDomain", 0, "unknown", {}, {}});
  sim->loop().drain();
  EXPECT_EQ(answers("Get1").size(), 1u);
  EXPECT_TRUE(logged("locationManager::didFailWithError (null)"));
}

// A reset drops both kinds of caller and stops the updates, so that callback ids of the old page
// are not answered in the new one.
TEST_F(VYRLocationTest, PageResetStopsUpdatesAndForgetsTheOldPagesCallers) {
  startApp();
  call("Geolocation", "Watch1", "addWatch", {"w1", false});
  call("Geolocation", "Get1", "getLocation", {true});
  deliver(fix(1));
  ASSERT_EQ(answers("Watch1").size(), 1u);
  // Asks for the low mode while the high one runs, so it waits instead of hearing the stored fix.
  // That leaves a one-shot pending when the reset comes.
  call("Geolocation", "Get2", "getLocation", {false});
  NotificationCenter::defaultCenter().post(notifications::kPluginReset, nullptr, vc->webView.get());
  EXPECT_FALSE(manager().updating);
  // Whatever still arrives for the old page reaches nobody.
  sim->gps().deliverLocation(fix(2));
  sim->loop().drain();
  EXPECT_EQ(answers("Watch1").size(), 1u);
  EXPECT_EQ(answers("Get2").size(), 0u);
  // The data object itself survives the reset and only its two lists are emptied. The assertion
  // guards the reads through the optional below.
  ASSERT_TRUE(location().locationData);
  EXPECT_TRUE(location().locationData->watchCallbacks.empty());
  EXPECT_TRUE(location().locationData->locationCallbacks.empty());
}

}  // namespace
}  // namespace vyr
