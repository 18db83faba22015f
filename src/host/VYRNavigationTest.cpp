// The container's navigation decision and the two roads of opened URLs.
#include "base/Json.h"
#include "host/testing/HostTestFixture.h"
#include "host/VYRHandleOpenURL.h"

namespace vyr {
namespace {

using platform::NavigationType;
using testing::ContainerTest;
using testing::kEchoFeature;

// A request whose main document is its own URL. The text must parse, because value() throws on an
// empty result.
platform::UrlRequestPtr pageRequest(const std::string& url) {
  auto r = std::make_shared<platform::UrlRequest>();
  r->url = Url::parse(url).value();
  r->mainDocumentUrl = r->url;
  return r;
}

// Stops navigations to paths ending in "/veto" and records every question it hears.
class GuardService : public VYRPlugin {
 public:
  // The class name is a parameter so that one test can register two guards side by side under
  // different names.
  GuardService(std::shared_ptr<platform::WebView> webView, std::string name)
      : VYRPlugin(std::move(webView)), name_(std::move(name)) {}
  std::string className() const override { return name_; }
  bool shouldOverrideLoadWithRequest(const platform::UrlRequestPtr& request, NavigationType type) override {
    // Recorded before the answer is worked out, so a vetoed navigation appears in the list as
    // well.
    heard.emplace_back(request->url.absoluteString(), type);
    return request->url.path().ends_with("/veto");
  }
  std::vector<std::pair<std::string, NavigationType>> heard;

 private:
  std::string name_;
};

class NavigationTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    app.config(std::string(kEchoFeature) + R"(<access origin="https://allowed.example/*"/>)");
  }
  void startWithApps() {
    start();
    // A maps app, and a browser that would take any web URL the container passed on.
    sim->app().otherAppSchemes = {"maps", "http", "https", "tel"};
    sim->clearLog();
  }
  // The user clicks the link (a gesture of its own, which a hand-over may use).
  bool navigate(const std::string& url, NavigationType type = NavigationType::LinkClicked, bool topLevel = true) {
    web().userNavigates(pageRequest(url), type, topLevel);
    bool answer = web().navigationAnswers().back();
    sim->loop().drain();
    return answer;
  }
  std::string pageUrl() const { return vc->webView->currentRequest()->url.absoluteString(); }
};

TEST_F(NavigationTest, RulesDecideTopLevelAndFrameNavigationsAlike) {
  startWithApps();
  for (const char* scheme : {"maps", "tel"}) sim->userDefaults().setObject(std::string("VYROpenUrlSchemeAllowed.") + scheme, true);
  enum Outcome { None, Logged, OtherApp, HandedToPage };
  struct Row {
    std::string url;
    bool allowed;
    Outcome outcome;
  } rows[] = {
      // File URLs reach the app's own folders only.
      {Url::fileUrlWithPath((app.path() / "www" / "index.html").string()).absoluteString(), true, None},
      {Url::fileUrlWithPath((sim->homeFolders().documents() / "saved.html").string()).absoluteString(), true, None},
      {"file:///somewhere/else.html", false, Logged},
      {"FILE:///somewhere/else.html", false, Logged},
      {Url::fileUrlWithPath((app.path() / "www").string()).absoluteString() + "/%2e%2e/%2e%2e/x.html", false, Logged},
      {"tel:+15551234", false, OtherApp},  // a view that shows no telephone numbers passes them on
      {"data:text/html,hi", true, None},
      {"about:blank", false, None},
      {"https://allowed.example/a/b", true, None},
      {"HTTPS://Allowed.Example/a", true, None},
      {"https://refused.example/", false, Logged},
      {"http://allowed.example/a", false, Logged},  // the origin names https only
      {"HTTPS://refused.example/", false, Logged},  // never on to the browser past the whitelist
      {"maps://place?q=1", false, OtherApp},
      {"nothing-opens-this:x", false, HandedToPage},
      // The container's own schemes compare exactly.
      {"TEL:+15551234", false, OtherApp},  // another app's, as any scheme the rules do not name
      {"ABOUT:blank", false, HandedToPage},
  };
  for (bool topLevel : {true, false}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.url + (topLevel ? " (top level)" : " (frame)"));
      sim->clearLog();
      auto opened = sim->app().openedInOtherApps.size();
      auto handed = page().handledOpenUrls().size();
      EXPECT_EQ(navigate(row.url, NavigationType::LinkClicked, topLevel), row.allowed);
      std::vector<std::string> log = sim->logLines();
      std::erase_if(log, [](const std::string& line) { return !line.starts_with("ERROR whitelist"); });
      EXPECT_EQ(log, row.outcome == Logged ? std::vector<std::string>{"ERROR whitelist rejection: url='" + row.url + "'"}
                                           : std::vector<std::string>{});
      EXPECT_EQ(sim->app().openedInOtherApps.size(), opened + (row.outcome == OtherApp ? 1 : 0));
      if (row.outcome == OtherApp) {
        EXPECT_EQ(sim->app().openedInOtherApps.back(), row.url);
      }
      ASSERT_EQ(page().handledOpenUrls().size(), handed + (row.outcome == HandedToPage ? 1 : 0));
      if (row.outcome == HandedToPage) {
        EXPECT_EQ(page().handledOpenUrls().back(), row.url);
      }
    }
  }
}

// A URL for another program goes there only as the user wants it: never from a script's own
// navigation (a hidden frame, a scripted click), once per gesture however many frames the page
// then points elsewhere, asked once per scheme; a mail address without files to attach.
TEST_F(NavigationTest, OtherProgramsStartOnlyFromTheUsersGestureAndWithTheirLeave) {
  app.config(std::string(kEchoFeature) + R"(<access origin="*"/>)");
  startWithApps();
  sim->app().otherAppSchemes = {"tel", "ssh", "mailto", "r1probe"};
  auto scripted = [this](const std::string& url, bool topLevel) {
    web().navigate(pageRequest(url), NavigationType::Other, topLevel);
    sim->loop().drain();
  };
  for (const char* url : {"tel:+1555", "ssh://host/", "r1probe:x", "mailto:a@example.org"}) {
    scripted(url, false);  // a hidden frame
    scripted(url, true);   // a scripted click
  }
  EXPECT_TRUE(sim->app().openedInOtherApps.empty());
  EXPECT_TRUE(sim->dialogs().shown().empty());
  EXPECT_TRUE(logged("Not handed to another program, no gesture of the user asked for it: ssh://host/"));

  // One click, and fifty frames pointed at the scheme from it: one question, one start.
  auto click = std::make_shared<platform::UrlRequest>(*pageRequest("r1probe:first"));
  click->userGesture = web().userGesture();
  web().navigate(click, NavigationType::LinkClicked);
  for (int i = 0; i < 50; ++i) {
    auto frame = std::make_shared<platform::UrlRequest>(*pageRequest("r1probe:" + std::to_string(i)));
    frame->userGesture = click->userGesture;
    web().navigate(frame, NavigationType::Other, false);
  }
  ASSERT_EQ(sim->dialogs().visible().size(), 1u);
  EXPECT_EQ(sim->dialogs().visible().front()->message, "Let this app open r1probe: links with another program?");
  ASSERT_TRUE(sim->dialogs().pressButton(1));
  sim->loop().drain();
  EXPECT_EQ(sim->app().openedInOtherApps, std::vector<std::string>{"r1probe:first"});
  EXPECT_TRUE(navigate("r1probe:second") == false && sim->app().openedInOtherApps.size() == 2u) << "the scheme was allowed";
  EXPECT_TRUE(sim->dialogs().visible().empty());

  // The mail composer's fields only, whatever their spelling; never a file to attach.
  sim->userDefaults().setObject("VYROpenUrlSchemeAllowed.mailto", true);
  EXPECT_FALSE(navigate("mailto:a@example.org?attach=/etc/passwd&Subject=Hi&att%61chment=/etc/shadow&body=x&cc=c@example.org"));
  EXPECT_EQ(sim->app().openedInOtherApps.back(), "mailto:a@example.org?Subject=Hi&body=x&cc=c@example.org");
  EXPECT_FALSE(navigate("mailto:b@example.org?attach=/etc/passwd"));
  EXPECT_EQ(sim->app().openedInOtherApps.back(), "mailto:b@example.org");
}

// The scheme is a signal and not an address: host, path, query and fragment play no part, and the
// navigation is refused so that the page stays loaded.
TEST_F(NavigationTest, TandleSchemeFetchesAndRunsTheQueueAndStaysWhereItIs) {
  startWithApps();
  std::string before = pageUrl();
  page().queueCommand(Value("T1"), "Echo", "echo", {Value("t")});
  EXPECT_FALSE(navigate("tandle://anything/at/all?x#y"));
  EXPECT_EQ(echo().calls, std::vector<std::string>{"T1"});
  EXPECT_EQ(pageUrl(), before);
  // Only the exact scheme is the signal.
  page().queueCommand(Value("T2"), "Echo", "echo");
  // Refused as well, but the queue still holds T2, which shows that the capital letter kept it
  // from being taken as the signal.
  EXPECT_FALSE(navigate("Tandle://ready"));
  EXPECT_EQ(page().queuedCount(), 1u);
}

// A fragment starting with %01 carries a percent-escaped command batch, and %02 asks for a fetch
// of the queue. Both are refused as navigations, so the page address does not change.
TEST_F(NavigationTest, FragmentSignalRunsItsBatchOrFetchesAndAnswersAfterTheDecision) {
  startWithApps();
  // This local name hides the fixture's page(), hence the this-> in the calls below.
  const std::string page = pageUrl();
  // Counts the fetch script among all scripts evaluated so far, so the expected numbers add up
  // over the test: 0, then 1, then 2.
  auto fetches = [this] {
    const auto& scripts = web().scripts();
    return std::count(scripts.begin(), scripts.end(), "veyra.require('veyra/exec').nativeFetchMessages()");
  };
  std::string batch = R"([["Carried","Echo","echo",["c d"]]])";
  // Goes to the web view directly, because the navigate helper drains the loop and would hide that
  // the answer comes later than the command.
  web().navigate(pageRequest(page + "#%01" + percentEscapeComponent(batch)), NavigationType::Other);
  EXPECT_FALSE(web().navigationAnswers().back());
  EXPECT_EQ(fetches(), 0) << "the carried batch runs without a fetch";
  EXPECT_EQ(echo().calls, std::vector<std::string>{"Carried"});
  EXPECT_TRUE(this->page().callbacks().empty()) << "its answer waits until the decision has returned";
  sim->loop().drain();
  // The command itself ran during the decision; only its callback had to wait for the loop.
  ASSERT_EQ(this->page().callbacks().size(), 1u);
  EXPECT_EQ(this->page().callbacks()[0].messageJson, "\"c d\"");

  this->page().queueCommand(Value("Queued"), "Echo", "echo", {Value("q")});
  EXPECT_FALSE(navigate(page + "#%02"));
  EXPECT_EQ(fetches(), 1);
  EXPECT_EQ(echo().calls, (std::vector<std::string>{"Carried", "Queued"}));
  EXPECT_FALSE(navigate(page + "#%01"));  // nothing after the marker: a fetch
  EXPECT_EQ(fetches(), 2);
  EXPECT_EQ(pageUrl(), page);

  // A batch whose escapes are not UTF-8 is dropped with a line; the navigation is still refused.
  EXPECT_FALSE(navigate(page + "#%01%FF%FE"));
  // The bytes FF FE are no UTF-8. The batch is not run in part, and the call count below stays at
  // two.
  EXPECT_TRUE(logged("ERROR: command batch in URL fragment is not valid percent-escaped UTF-8; dropped."));
  EXPECT_EQ(echo().calls.size(), 2u);
  // Any other fragment is an ordinary navigation.
  EXPECT_TRUE(navigate(page + "#%03"));
}

// Two guards show both sides of the walk: a navigation neither objects to reaches the second one,
// while a veto from the first keeps the second from being asked.
TEST_F(NavigationTest, ServicesMayStopANavigationAndHearItsTypeUnchanged) {
  startWithApps();
  auto first = std::make_shared<GuardService>(vc->webView, "AGuard");
  auto second = std::make_shared<GuardService>(vc->webView, "BGuard");
  vc->registerPluginWithClassName(first, "AGuard");
  vc->registerPluginWithClassName(second, "BGuard");

  for (auto type : {NavigationType::LinkClicked, NavigationType::FormSubmitted, NavigationType::BackForward,
                    NavigationType::Reload, NavigationType::FormResubmitted, NavigationType::Other}) {
    EXPECT_TRUE(navigate("https://allowed.example/go", type));
    // Checked on the second guard, so the type has also survived being handed past the first.
    EXPECT_EQ(second->heard.back().second, type);
  }
  // A veto beats the file and whitelist rules, and ends the walk.
  auto asked = second->heard.size();
  // Both URLs end in /veto, one a file and one on the allowed origin, and the size check below
  // covers the two together.
  EXPECT_FALSE(navigate("file:///tmp/veto", NavigationType::FormSubmitted));
  EXPECT_FALSE(navigate("https://allowed.example/veto"));
  EXPECT_EQ(first->heard.back().first, "https://allowed.example/veto");
  EXPECT_EQ(second->heard.size(), asked);
  // Bridge signals come first: the services never hear of them.
  auto heard = first->heard.size();
  navigate("tandle://ready");
  EXPECT_EQ(first->heard.size(), heard);
}

// When the start page is missing, the container loads a page from text and sets loadFromString, a
// pass that lets one navigation through the rules. The test follows the pass until it is spent.
TEST_F(NavigationTest, PageLoadedFromTextLetsOneNonFileNavigationThrough) {
  app.config(R"(<content src="missing.html"/>)");
  // The steps are taken singly here because the pass must be seen before the loop runs; draining
  // it uses the pass up.
  install();
  vc = VYRViewController::create();
  vc->viewDidLoad();
  EXPECT_TRUE(vc->loadFromString);
  // A file navigation before it does not use the pass.
  web().navigate(pageRequest(Url::fileUrlWithPath((app.path() / "www" / "a.html").string()).absoluteString()),
                 NavigationType::LinkClicked);
  EXPECT_TRUE(web().navigationAnswers().back());
  EXPECT_TRUE(vc->loadFromString);
  // Nor does one outside the app: the pass never lets a file out.
  web().navigate(pageRequest("file:///etc/hostname"), NavigationType::LinkClicked);
  EXPECT_FALSE(web().navigationAnswers().back());
  EXPECT_TRUE(vc->loadFromString);
  sim->loop().drain();  // the text page's own about:blank navigation takes the pass
  EXPECT_FALSE(vc->loadFromString);
  // The same URL that has just gone through is refused now, so the pass worked once and
  // about:blank has no standing permission.
  EXPECT_FALSE(navigate("about:blank"));
  EXPECT_FALSE(navigate("https://refused.example/"));
}

// The local error page is a file, which does not use the pass. A pass left behind would let the
// next web URL through, so the first navigation after the start is the telling one.
TEST_F(NavigationTest, LocalErrorPageForAMissingStartPageLeavesNoPassBehind) {
  app.config(R"(<content src="missing.html"/><preference name="ErrorUrl" value="error.html"/>
                <access origin="https://allowed.example/*"/>)");
  app.file("www/error.html", "<html>error</html>");
  start();
  ASSERT_TRUE(web().currentRequest()->url.absoluteString().find("/www/error.html?error=") != std::string::npos);
  // The frame is tried first and the top level second, so that neither can profit from a leftover
  // pass.
  EXPECT_FALSE(navigate("https://refused.example/", NavigationType::LinkClicked, false));
  EXPECT_FALSE(navigate("https://refused.example/"));
  EXPECT_TRUE(logged("ERROR whitelist rejection: url='https://refused.example/'"));
}

// This configuration names no allowed origin, so the error page can load only through the pass.
// The next URL on the same host is refused, which shows that the pass is gone and the host was not
// added to the rules.
TEST_F(NavigationTest, RemoteErrorPageForAMissingStartPageUsesThePass) {
  app.config(R"(<content src="missing.html"/><preference name="ErrorUrl" value="https://help.example/error"/>)");
  start();
  // The 33 characters end right after "?error=", so the message that follows is left open.
  EXPECT_EQ(web().currentRequest()->url.absoluteString().substr(0, 33), "https://help.example/error?error=");
  EXPECT_FALSE(vc->loadFromString);
  EXPECT_FALSE(navigate("https://help.example/other"));
}

// The page's process ends: the start page loads again once; another end soon after shows the
// error page (or the message where the app has none); the spell over, the next end reloads.
TEST_F(NavigationTest, AnEndedWebProcessReloadsTheStartPageOnceThenShowsTheErrorPage) {
  struct Case {
    const char* config;
    const char* errorShown;  // in the last load's URL, or its text
  };
  for (const Case& c : {Case{R"(<preference name="ErrorUrl" value="error.html"/>)", "/www/error.html?error=ERROR:%20The%20web%20process%20ended%20again"},
                        Case{"", "ERROR: The web process ended again within 10 seconds."}}) {
    SCOPED_TRACE(c.config);
    app.config(c.config);
    app.file("www/error.html", "<html>error</html>");
    sim.reset();
    start();
    std::size_t loads = web().loads().size();
    std::string startPage = web().currentRequest()->url.absoluteString();
    web().reportProcessEnded();
    sim->loop().drain();
    ASSERT_EQ(web().loads().size(), loads + 1);
    EXPECT_EQ(web().currentRequest()->url.absoluteString(), startPage);
    EXPECT_TRUE(logged("The web process ended; loading the start page again: " + startPage));

    sim->simClock().advance(9);
    web().reportProcessEnded();
    sim->loop().drain();
    ASSERT_EQ(web().loads().size(), loads + 2);
    const sim::SimLoad& error = web().loads().back();
    std::string shown = error.html ? *error.html : error.request->url.absoluteString();
    EXPECT_NE(shown.find(c.errorShown), std::string::npos) << shown;
    EXPECT_TRUE(logged("ERROR: The web process ended again within 10 seconds."));

    web().reportProcessEnded();  // the error page's own process: left as it is
    sim->loop().drain();
    EXPECT_EQ(web().loads().size(), loads + 2);

    sim->simClock().advance(11);
    web().reportProcessEnded();
    sim->loop().drain();
    ASSERT_EQ(web().loads().size(), loads + 3);
    EXPECT_EQ(web().currentRequest()->url.absoluteString(), startPage);
  }
}

// Covers both ways in which a URL opened from outside reaches the page: the service that hears the
// notification, and the container's own processOpenUrl.
class OpenUrlTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    app.config("");
  }
  // The container with its view loaded and its start page requested, not loaded yet.
  void startWithoutLoading() {
    // The loop is not drained, so the start page stays pending until the test drains it.
    install();
    vc = VYRViewController::create();
    vc->viewDidLoad();
  }
  // Posts the notification as the application would; the URL must parse, since the result is
  // dereferenced unchecked.
  static void openFromOutside(const std::string& url) {
    NotificationCenter::defaultCenter().post("VYRPluginHandleOpenURLNotification", *Url::parse(url));
  }
  // at() throws if the service is not among the container's plugin objects, so the container must
  // have been created and its view loaded.
  VYRHandleOpenURL& service() { return static_cast<VYRHandleOpenURL&>(*vc->pluginObjects.at("VYRHandleOpenURL")); }
  // Compares whole scripts, so a change of a single space or quote gives a count of zero.
  long scriptCount(const std::string& script) const {
    const auto& scripts = static_cast<sim::SimWebView&>(*vc->webView).scripts();
    return std::count(scripts.begin(), scripts.end(), script);
  }
};

TEST_F(OpenUrlTest, UrlOpenedBeforeTheFirstPageWaitsForItAndOnlyTheLatestIsKept) {
  startWithoutLoading();
  EXPECT_FALSE(service().pageLoaded());
  openFromOutside("myapp://first");
  openFromOutside("myapp://second?x='y'");
  // There is one slot and no queue: the second URL has replaced the first.
  EXPECT_EQ(service().url(), Url::parse("myapp://second?x='y'"));
  EXPECT_TRUE(page().handledOpenUrls().empty());
  sim->loop().drain();
  EXPECT_EQ(page().handledOpenUrls(), std::vector<std::string>{"myapp://second?x='y'"});
  // The early URL is wrapped in a deviceready listener, because the page has loaded but its script
  // side may not be ready. The URL stands between double quotes, so its single quotes stay as they
  // are.
  EXPECT_EQ(scriptCount("document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') "
                        "{ handleOpenURL(\"myapp://second?x='y'\");}});"),
            1);
  EXPECT_FALSE(service().url());

  // Once a page has loaded, a URL goes to the page at once, and so across later loads.
  openFromOutside("myapp://third");
  EXPECT_EQ(page().handledOpenUrls().back(), "myapp://third");
  web().navigate(pageRequest("file:///tmp/next.html"), NavigationType::LinkClicked);
  page().readyState = "loading";
  // The document reports "loading" again, yet the URL is handed over, so this way does not ask for
  // readiness after the first load.
  openFromOutside("myapp://fourth");
  EXPECT_EQ(page().handledOpenUrls().back(), "myapp://fourth");
}

// With false as the second argument the service looks at the document's state itself, and
// "interactive" is not enough.
TEST_F(OpenUrlTest, ServiceChecksReadinessWhenAskedToAndHoldsTheUrlUntilTheNextPageLoad) {
  startWithoutLoading();
  sim->loop().drain();
  page().readyState = "interactive";
  service().processOpenUrl(*Url::parse("myapp://held"), false);
  EXPECT_EQ(service().url(), Url::parse("myapp://held"));
  EXPECT_TRUE(page().handledOpenUrls().empty());
  // The state is still "interactive" when this is posted, so the notification alone releases the
  // held URL.
  NotificationCenter::defaultCenter().post("VYRPageDidLoadNotification");
  EXPECT_EQ(page().handledOpenUrls(), std::vector<std::string>{"myapp://held"});
  // For the service "loaded" counts as ready, and the URL goes out without another notification.
  page().readyState = "loaded";
  service().processOpenUrl(*Url::parse("myapp://now"), false);
  EXPECT_EQ(page().handledOpenUrls().back(), "myapp://now");
}

TEST_F(OpenUrlTest, ContainerHandsTheUrlOverDirectlyOnceTheDocumentIsReady) {
  startWithoutLoading();
  sim->loop().drain();
  // The direct way sends the bare call without a deviceready listener, and %22 stays escaped in
  // it.
  const std::string script = "if (typeof handleOpenURL === 'function') { handleOpenURL(\"myapp://c?a=%22b%22\");}";
  // The same URL is offered in both states but fills one slot, which is why a single script
  // follows below.
  for (const char* state : {"loading", "interactive"}) {
    page().readyState = state;
    vc->processOpenUrl(*Url::parse("myapp://c?a=%22b%22"));
    EXPECT_EQ(vc->openURL, Url::parse("myapp://c?a=%22b%22"));
    EXPECT_EQ(scriptCount(script), 0);
  }
  NotificationCenter::defaultCenter().post("VYRPageDidLoadNotification");
  EXPECT_EQ(scriptCount(script), 1);
  EXPECT_FALSE(vc->openURL);
  NotificationCenter::defaultCenter().post("VYRPageDidLoadNotification");
  EXPECT_EQ(scriptCount(script), 1) << "handed over once";

  page().readyState = "complete";
  vc->processOpenUrl(*Url::parse("myapp://c?a=%22b%22"));
  EXPECT_EQ(scriptCount(script), 2);
  page().readyState = "loading";
  // True skips the readiness check: the state is "loading" and the script still runs at once.
  vc->processOpenUrl(*Url::parse("myapp://c?a=%22b%22"), true);  // the caller knows the page is loaded
  EXPECT_EQ(scriptCount(script), 3);
  EXPECT_EQ(page().handledOpenUrls().back(), "myapp://c?a=%22b%22");
}

}  // namespace
}  // namespace vyr
