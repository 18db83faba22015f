/*
 * Drives AppDelegate on a simulated platform that is installed again for each test over a small
 * app folder. Results are read from the state the simulator records, or through observers on the
 * shared notification center. Those observers capture a test's locals by reference, so each test
 * that adds some removes them before it returns.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"
#include "host/ApplicationEvents.h"
#include "host/NotificationCenter.h"

namespace vyr {
namespace {

class AppDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.config("").file("www/index.html", "<html><body style='background:red'></body></html>");
    sim = sim::SimPlatform::install({.appDir = app.path()});
  }
  // Declared before sim, so the folder is destroyed after the fixture's own hold on the platform
  // that reads from it.
  sim::SimAppFolder app;
  std::shared_ptr<sim::SimPlatform> sim;
};

TEST_F(AppDelegateTest, HttpStateIsSetBeforeAnyWebContentExists) {
  AppDelegate delegate;
  EXPECT_EQ(sim->app().cookiePolicy, 0);
  EXPECT_EQ(sim->app().urlCache, (platform::UrlCacheSettings{8388608, 33554432, "nsurlcache"}));
  // No web view yet shows that the constructor alone set the policy and the cache, ahead of the
  // container.
  EXPECT_EQ(sim->app().webViewsCreated, 0);
  delegate.didReceiveMemoryWarning();
  EXPECT_EQ(sim->app().cacheClears, 1);
  // Dropping the cached responses must leave the cache's settings as the constructor made them.
  EXPECT_EQ(sim->app().sharedUrlCache(), (platform::UrlCacheSettings{8388608, 33554432, "nsurlcache"}));
  EXPECT_EQ(delegate.supportedInterfaceOrientationsForWindow(), 30);
}

TEST_F(AppDelegateTest, LaunchShowsTheContainerAndItsPageEndsOnBlack) {
  auto delegate = std::make_shared<AppDelegate>();
  ApplicationEvents events(delegate);
  EXPECT_TRUE(events.didFinishLaunching());
  // Launching returns before the queued work has run; draining the loop lets the page finish
  // loading, which the colour check below depends on.
  sim->loop().drain();
  auto& window = *sim->app().windows.at(0);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.autoresizesSubviews);
  EXPECT_EQ(window.bounds(), sim->simDevice().facts.screen);
  EXPECT_EQ(window.rootView, delegate->viewController->view());
  auto& web = static_cast<sim::SimWebView&>(*delegate->viewController->webView);
  EXPECT_EQ(web.view().backgroundColor, platform::Color::black()) << "set after the load finished";
  EXPECT_EQ(ApplicationEvents::applicationDelegate(), delegate.get());
}

TEST_F(AppDelegateTest, OpenedUrlsBecomeNotificationsOnlyWhenPresent) {
  AppDelegate delegate;
  std::vector<std::string> posted;
  // The name is spelled out rather than taken from the constant, so a change to the constant's
  // text fails here. The any_cast needs the posted object to be exactly a Url; another type would
  // throw.
  NotificationCenter::defaultCenter().addObserver(this, "VYRPluginHandleOpenURLNotification", nullptr,
                                                  [&](const Notification& n) {
                                                    posted.push_back(std::any_cast<Url>(n.object).absoluteString());
                                                  });
  EXPECT_FALSE(delegate.openUrl(std::nullopt));
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(delegate.openUrl(Url::parse("myapp://open?x=1")));
  EXPECT_EQ(posted, std::vector<std::string>{"myapp://open?x=1"}) << "observers ran before openUrl returned";
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(AppDelegateTest, DeviceTokenIsPostedAsHexDigits) {
  AppDelegate delegate;
  std::string token;
  NotificationCenter::defaultCenter().addObserver(this, "VYRRemoteNotification", nullptr,
                                                  [&](const Notification& n) { token = std::any_cast<std::string>(n.object); });
  // The first byte is below 0x10 and 0x60 ends in a zero digit, so a conversion that lost either
  // zero would give fewer than 16 digits.
  delegate.didRegisterForRemoteNotifications(Bytes{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71});
  EXPECT_EQ(token, "0a1b2c3d4e5f6071");
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(AppDelegateTest, EventsReachTheDelegateThenTheObservers) {
  auto delegate = std::make_shared<AppDelegate>();
  ApplicationEvents events(delegate);
  std::vector<std::string> heard;
  // One observer serves each name: name is captured by value because the loop changes it, heard by
  // reference so that all of them append to one list.
  for (const char* name : {"UIApplicationWillResignActiveNotification", "UIApplicationDidEnterBackgroundNotification",
                           "UIApplicationWillEnterForegroundNotification", "UIApplicationDidBecomeActiveNotification",
                           "UIApplicationWillTerminateNotification", "UIApplicationDidReceiveMemoryWarningNotification"})
    NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [&heard, name](const Notification&) { heard.push_back(name); });
  events.willResignActive();
  events.didEnterBackground();
  events.willEnterForeground();
  events.didBecomeActive();
  // Sent before willTerminate although its observer was added last, so the expected list can only
  // match the order of the events, not the order of registration.
  events.didReceiveMemoryWarning();
  events.willTerminate();
  EXPECT_EQ(heard, (std::vector<std::string>{"UIApplicationWillResignActiveNotification", "UIApplicationDidEnterBackgroundNotification",
                                             "UIApplicationWillEnterForegroundNotification", "UIApplicationDidBecomeActiveNotification",
                                             "UIApplicationDidReceiveMemoryWarningNotification", "UIApplicationWillTerminateNotification"}));
  // Of the six callbacks only the memory warning clears the cache; the delegate's other five are
  // empty, hence exactly one.
  EXPECT_EQ(sim->app().cacheClears, 1) << "the delegate's own memory handling ran too";
  NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
}  // namespace vyr
