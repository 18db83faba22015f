/*
 * Checks the view controller from the outside: a test writes the app's configuration and pages,
 * starts the controller on a simulated platform and reads back the loads, log lines, scripts and
 * page events that result. The configuration has to be written before the start, because the
 * controller needs it while it is being created. Work put off to the simulated loop runs when the
 * loop is drained, so tests about order look at the results before and after that step. Some tests
 * call the controller's load reports directly or keep loads open, to place a failure at an exact
 * moment.
 */
#include "host/VYRViewController.h"

#include <fstream>

#include "host/VYRWhitelist.h"
#include "host/testing/HostTestFixture.h"
#include "platform/Fatal.h"

namespace vyr {
namespace {

using testing::ContainerTest;
using testing::kEchoFeature;

// Looks at the first load, not the latest, so it names what the controller opened with. It gives
// an empty string when nothing was loaded or when the first load was a text without a request.
std::string loadedUrl(sim::SimWebView& web) {
  const auto& loads = web.loads();
  return loads.empty() || !loads.front().request ? "" : loads.front().request->url.absoluteString();
}

TEST_F(ContainerTest, StartsTheDefaultStartPageAndLogsItsLoad) {
  app.config("");
  start();
  std::string expected = Url::fileUrlWithPath((app.path() / "www" / "index.html").string()).absoluteString();
  EXPECT_EQ(loadedUrl(web()), expected);
  // The limit is set by startPageRequest; requests for the error page are built without it.
  EXPECT_EQ(web().loads().front().request->timeoutInterval, 20);
  EXPECT_TRUE(logged("Finished load of: " + expected));
  EXPECT_TRUE(logged("Multi-tasking -> Device: YES, App: YES"));
  EXPECT_EQ(vc->userAgentLockToken(), 0) << "the lock is released once the page has loaded";
}

TEST_F(ContainerTest, EveryPageIsToldTheServicesTheAppDeclaresThoseRegisteredLaterToo) {
  app.config(R"(<feature name="Compass"><param name="ios-package" value="VYRCompass"/></feature>
                <feature name="AppVersion"><param name="ios-package" value="AppVersion"/></feature>)");
  start();
  // The names come out in lower case and in alphabetical order, not in the order of the
  // configuration. "localstorage" is listed although the configuration above does not declare it.
  EXPECT_EQ(web().startScript, R"(window.__veyraStartUp = Object.freeze({ services: Object.freeze(["appversion","compass","localstorage"]) });)");
  // Registering after the start has to rewrite the script, or pages loaded from then on would miss
  // the service. "later" is sorted in between "compass" and "localstorage".
  vc->registerPluginWithPluginName(std::make_shared<testing::EchoService>(web().shared_from_this()), "Later");
  EXPECT_NE(web().startScript.find(R"(["appversion","compass","later","localstorage"])"), std::string::npos) << web().startScript;
}

// The file is looked up by the path alone, then the rest is put back: in "index.html?x=1#top" the
// first "?" or "#" is at index 10, so "?x=1#top" is resolved against the file's URL.
TEST_F(ContainerTest, StartPageKeepsItsQueryAndFragment) {
  app.config(R"(<content src="index.html?x=1#top"/>)");
  start();
  EXPECT_EQ(loadedUrl(web()),
            Url::fileUrlWithPath((app.path() / "www" / "index.html").string()).absoluteString() + "?x=1#top");
}

// A "://" in the start page makes appUrl parse it without looking for a file. The branch that sets
// loadFromString is therefore not reached.
TEST_F(ContainerTest, StartPageWithASchemeIsLoadedAsWritten) {
  app.config(R"(<content src="https://example.org/app"/>)");
  start();
  EXPECT_EQ(loadedUrl(web()), "https://example.org/app");
  EXPECT_FALSE(vc->loadFromString);
}

TEST_F(ContainerTest, MissingStartPageLoadsTheErrorPageWithTheMessage) {
  app.config(R"(<content src="missing.html"/><preference name="ErrorUrl" value="error.html"/>)");
  app.file("www/error.html", "<html>error</html>");
  start();
  EXPECT_TRUE(logged("ERROR: Start Page at 'www/missing.html' was not found."));
  std::string url = loadedUrl(web());
  // Blanks become %20, while the colon, the slash and the apostrophes stay as they are in the
  // query.
  EXPECT_TRUE(url.ends_with("/www/error.html?error=ERROR:%20Start%20Page%20at%20'www/missing.html'%20was%20not%20found."))
      << url;
}

TEST_F(ContainerTest, MissingStartPageWithoutErrorPageShowsTheMessageOnce) {
  app.config(R"(<content src="missing.html"/><preference name="ErrorUrl" value="gone.html"/>)");
  start();
  ASSERT_EQ(web().loads().size(), 1u);
  // The error page is missing too, so errorUrl gives nothing and the message itself becomes the
  // page. It is escaped as markup, which turns each apostrophe into &#39;.
  EXPECT_EQ(web().loads().front().html, "<html><body> ERROR: Start Page at &#39;www/missing.html&#39; was not found. </body></html>");
  // The text page's own navigation was let through once; the next follows the rules again.
  EXPECT_EQ(web().navigationAnswers(), std::vector<bool>{true});
  // appUrl set this flag when it found no file. The text page's navigation used it up; left set,
  // it would let the next navigation through unchecked.
  EXPECT_FALSE(vc->loadFromString);
}

// The platform hears of a start page that cannot be shown (a run checking the app fails then);
// a cancelled load, or a failure once a page has loaded, is none.
class StartPageFailureTest : public ContainerTest {
 protected:
  // Brings a load to its failure step by step and returns the failures the platform heard of. The
  // code decides between a real failure and a cancelled one; afterAPage puts a finished page
  // before it.
  std::vector<std::string> failLoad(long code, bool afterAPage) {
    app.config("");
    install();
    vc = VYRViewController::create();
    vc->viewDidLoad();
    // Has to be switched off before the loop runs. Otherwise the simulated web view would finish
    // the load itself and the failure reported below would come too late.
    web().autoCompleteLoads = false;
    sim->loop().drain();
    web().reportStart();
    if (afterAPage) {
      web().reportFinish();
      web().reportStart();
    }
    web().reportFailure({"NSURLErrorDomain", code, "Could not connect"});
    sim->loop().drain();
    return sim->app().startPageFailures;
  }
};

TEST_F(StartPageFailureTest, AFailedFirstLoadIsReported) {
  // The platform gets the same text that is logged: the fixed beginning followed by the error's
  // own description.
  EXPECT_EQ(failLoad(-1004, false), std::vector<std::string>{"Failed to load webpage with error: Could not connect"});
}

// Differs from the test above in the error code alone, so it is the code that keeps the report
// back.
TEST_F(StartPageFailureTest, ACancelledFirstLoadIsNot) { EXPECT_TRUE(failLoad(platform::kUrlErrorCancelled, false).empty()); }

TEST_F(StartPageFailureTest, AFailureAfterAPageHasLoadedIsNot) { EXPECT_TRUE(failLoad(-1004, true).empty()); }

TEST_F(StartPageFailureTest, AMissingStartPageIsReportedEvenWithAnErrorPage) {
  app.config(R"(<content src="missing.html"/><preference name="ErrorUrl" value="error.html"/>)");
  app.file("www/error.html", "<html>error</html>");
  start();
  // The report goes out before an error page is looked for, so having one does not hide the
  // failure. The single entry also shows that loading the error page adds no second report.
  EXPECT_EQ(sim->app().startPageFailures, std::vector<std::string>{"ERROR: Start Page at 'www/missing.html' was not found."});
}

TEST_F(StartPageFailureTest, TheRetryLoadsTheStartPageOnceItIsThereAndFailsAgainUntilThen) {
  app.config(R"(<content src="later.html"/>)");
  start();
  ASSERT_TRUE(sim->app().startPageRetry);
  // The slot is emptied before the call, because a retry that fails stores a new one in the same
  // place. The check below then proves that a fresh retry arrived and not that the old one was
  // left over.
  std::exchange(sim->app().startPageRetry, nullptr)();
  sim->loop().drain();
  EXPECT_EQ(sim->app().startPageFailures.size(), 2u) << "still missing: it fails again, with a retry of its own";
  ASSERT_TRUE(sim->app().startPageRetry);
  // The retry works out the start page's URL anew, so a file that appears after the first failure
  // is found without a new controller.
  app.file("www/later.html", "<html>here now</html>");
  std::exchange(sim->app().startPageRetry, nullptr)();
  sim->loop().drain();
  std::string page = Url::fileUrlWithPath((app.path() / "www" / "later.html").string()).absoluteString();
  EXPECT_EQ(web().loads().back().request ? web().loads().back().request->url.absoluteString() : "", page);
  EXPECT_TRUE(logged("Finished load of: " + page));
  EXPECT_EQ(sim->app().startPageFailures.size(), 2u);
  // Both failed attempts had set the flag. It must be used up by now, since a file page does not
  // need it.
  EXPECT_FALSE(vc->loadFromString) << "the start page is a file, not a text";
}

// A retry asked for before the page saying the start page failed has even been allowed (a
// change saved at once, in development) lets that page through, then loads the start page.
TEST_F(StartPageFailureTest, ARetryBeforeTheFailurePageIsAllowedStillLoadsTheStartPage) {
  app.config(R"(<content src="later.html"/>)");
  install();
  vc = VYRViewController::create();
  vc->viewDidLoad();
  // The failure is reported within viewDidLoad. The loop has not been drained yet, so the text
  // page is requested but its navigation is still unanswered.
  ASSERT_TRUE(sim->app().startPageRetry);
  app.file("www/later.html", "<html>here now</html>");
  std::exchange(sim->app().startPageRetry, nullptr)();
  sim->loop().drain();
  std::string page = Url::fileUrlWithPath((app.path() / "www" / "later.html").string()).absoluteString();
  // The text page is loaded without a base URL, so its finished load is logged as about:blank.
  // Both lines must appear: the retry may not take away the permission this page is waiting for.
  EXPECT_TRUE(logged("Finished load of: about:blank"));
  EXPECT_TRUE(logged("Finished load of: " + page));
}

TEST_F(ContainerTest, ADevelopmentServerReplacesTheStartPageAndIsAllowedForThatRun) {
  app.config(R"(<access origin="https://example.org/*"/>)");
  sim::SimOptions options;
  options.appDir = app.path();
  options.developmentServer = Url::parse("http://localhost:5173/app/?mode=dev");
  // Installs the platform again, now with a development server. This has to come before start(),
  // since the start page and the whitelist are settled there.
  sim = sim::SimPlatform::install(options);
  start();
  EXPECT_EQ(loadedUrl(web()), "http://localhost:5173/app/?mode=dev");
  EXPECT_TRUE(logged("Development: the start page is http://localhost:5173/app/?mode=dev (a dev server), which the "
                     "whitelist allows for this run only."));
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {{"http://localhost:5173/src/main.js", true}, {"http://localhost:5174/", false},
               {"https://localhost:5173/", false}, {"http://127.0.0.1:5173/", false}, {"https://example.org/a", true}};
  for (const auto& c : cases) EXPECT_EQ(vc->whitelist->URLIsAllowed(*Url::parse(c.url)), c.allowed) << c.url;
}

// The counterpart of the test above: the same configuration without the server option refuses the
// same address.
TEST_F(ContainerTest, WithoutADevelopmentServerTheConfigurationHolds) {
  app.config(R"(<access origin="https://example.org/*"/>)");
  start();
  EXPECT_FALSE(vc->whitelist->URLIsAllowed(*Url::parse("http://localhost:5173/")));
}

TEST_F(ContainerTest, MissingConfigurationIsFatal) {
  // Installs the platform without writing a configuration. The fatal assertion arrives as an
  // exception here, so the test can read its message instead of ending the run.
  install();
  try {
    VYRViewController::create();
    FAIL() << "no fatal assertion";
  } catch (const platform::FatalAssertion& e) {
    EXPECT_EQ(e.message(), "ERROR: config.xml does not exist. Please run veyra-ios/bin/veyra_plist_to_config_xml path/to/project.");
  }
}

// The values are chosen for their edges: "YES" counts as true, an unknown breaking mode such as
// "sideways" falls back to 0, and "12.5pt" is read up to the unit as 12.5. Preferences that are
// not given keep their defaults.
TEST_F(ContainerTest, PreferencesReachTheWebView) {
  app.config(R"(
    <preference name="EnableViewportScale" value="true"/>
    <preference name="AllowInlineMediaPlayback" value="YES"/>
    <preference name="MediaPlaybackRequiresUserAction" value="false"/>
    <preference name="UIWebViewDecelerationSpeed" value="Fast"/>
    <preference name="DisallowOverscroll" value="false"/>
    <preference name="UIWebViewBounce" value="false"/>
    <preference name="PaginationMode" value="TopToBottom"/>
    <preference name="PaginationBreakingMode" value="sideways"/>
    <preference name="GapBetweenPages" value="12.5pt"/>)");
  start();
  auto& w = web();
  EXPECT_TRUE(w.scalesPageToFit);
  EXPECT_EQ(w.preferences.allowsInlineMediaPlayback, true);
  EXPECT_EQ(w.preferences.mediaPlaybackRequiresUserAction, false);
  EXPECT_EQ(w.scrollView()->decelerationRate(), platform::kScrollDecelerationRateNormal) << "only exact \"fast\" keeps the rate";
  EXPECT_TRUE(w.scrollView()->bounces()) << "DisallowOverscroll is present and decides";
  EXPECT_EQ(w.preferences.paginationMode, 2);
  EXPECT_EQ(w.preferences.paginationBreakingMode, 0);
  EXPECT_EQ(w.preferences.gapBetweenPages, 12.5);
  EXPECT_EQ(w.preferences.pageLength, 0);
  EXPECT_EQ(w.preferences.keyboardDisplayRequiresUserAction, true);
  EXPECT_EQ(w.preferences.suppressesIncrementalRendering, false);
  // The configuration text above does not name this setting, so the value is a default. The key is
  // asked for in lower case.
  EXPECT_EQ(*vc->settingForKey("backupwebstorage"), Value("cloud"));
}

TEST_F(ContainerTest, OlderSystemsSkipNewerPreferencesAndWarn) {
  app.config(R"(<preference name="UIWebViewBounce" value="false"/>)");
  sim::SimDeviceFacts device;
  device.systemVersion = "5.1";
  start(device);
  // On 5.1 the whole group of newer preferences stays as constructed. The bounce setting does not
  // belong to that group and still takes effect.
  EXPECT_EQ(web().preferences, platform::WebViewPreferences{});
  EXPECT_FALSE(web().scrollView()->bounces());
  EXPECT_TRUE(logged("CRITICAL: For Veyra 3.5.0 and above, you will need to upgrade to at least iOS 6.0 or greater. Your current version of iOS is 5.1."));
}

TEST_F(ContainerTest, UserAgentCarriesTheIdentityUnlessSomethingIsAppended) {
  app.config("");
  start();
  // Without AppendUserAgent the controller's identity follows the system's user agent in brackets.
  // A preference for that text takes the identity's place, as a later test checks.
  EXPECT_EQ(vc->userAgent(), sim->simDevice().facts.baseUserAgent + " (" + std::to_string(vc->identity()) + ")");
}

TEST_F(ContainerTest, ThePageShowsTheUserAgentTheContainerRegistered) {
  app.config("");
  start();
  EXPECT_EQ(web().page().evaluate("navigator.userAgent"), vc->userAgent());
}

TEST_F(ContainerTest, AServiceMadeWithSettingsHearsWhatEveryServiceHears) {
  app.config("");
  start();
  // Built directly and after the start, so it has not heard the reset of the first page load. Its
  // count begins at zero and the one post below makes it 1.
  testing::EchoService service(vc->webView, Object{{"Unused", 1}});
  NotificationCenter::defaultCenter().post("VYRPluginResetNotification", vc->webView, vc->webView.get());
  EXPECT_EQ(service.resets, 1);
}

TEST_F(ContainerTest, AppendedUserAgentReplacesTheIdentity) {
  app.config(R"(<preference name="AppendUserAgent" value="MyApp/2"/>)");
  start();
  EXPECT_EQ(vc->userAgent(), sim->simDevice().facts.baseUserAgent + " MyApp/2");
}

// The feature asks for its start twice, once as an attribute and once as a parameter of its own.
// Both requests are carried out and timed, but the second finds the existing instance; the total
// is logged once.
TEST_F(ContainerTest, RepeatedStartUpServiceIsCreatedOnceAndTimedTwice) {
  app.config(std::string(R"(<feature name="Echo"><param name="ios-package" value="EchoService" onload="true"/>)") +
             R"(<param name="onload" value="true"/></feature>)");
  start();
  EXPECT_EQ(vc->pluginObjects.count("EchoService"), 1u);
  auto lines = sim->logLines();
  long timed = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("[VYRTimer][echo] "); });
  EXPECT_EQ(timed, 2);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("[VYRTimer][TotalPluginStartup] "); }), 1);
  EXPECT_EQ(echo().resets, 1) << "a start-up service hears the first page load's reset";
}

TEST_F(ContainerTest, OrientationsComeFromTheInformationList) {
  app.config("").info("<key>UISupportedInterfaceOrientations</key><array>"
                      "<string>UIInterfaceOrientationLandscapeLeft</string><string>Bogus</string>"
                      "<string>UIInterfaceOrientationLandscapeRight</string></array>");
  start();
  // The unknown name is dropped and the order of the list is kept. In the platform's numbering
  // landscape left is 4 and landscape right is 3; without a list the answer is portrait, 1.
  EXPECT_EQ(vc->supportedOrientations, (std::vector<int>{4, 3}));
  EXPECT_EQ(VYRViewController::parseInterfaceOrientations(nullptr), std::vector<int>{1});
}

TEST_F(ContainerTest, ServiceNamesAreCaseInsensitiveAndMissingClassesLogEachTime) {
  app.config(std::string(kEchoFeature) + R"(<feature name="Other"><param name="ios-package" value="EchoService"/></feature>)" +
             R"(<feature name="Ghost"><param name="ios-package" value="NoSuchClass"/></feature>)");
  start();
  EXPECT_EQ(vc->getCommandInstance("ECHO"), vc->getCommandInstance("echo"));
  EXPECT_EQ(vc->getCommandInstance("Other"), vc->getCommandInstance("Echo")) << "one instance per class";
  EXPECT_EQ(vc->getCommandInstance("undeclared"), nullptr);
  vc->getCommandInstance("Ghost");
  vc->getCommandInstance("Ghost");
  // A declared service whose class is missing is looked up afresh on each request, so two requests
  // give two log lines. The undeclared name gives null as well.
  EXPECT_EQ(countLogged("VYRPlugin class NoSuchClass (pluginName: Ghost) does not exist."), 2);
  EXPECT_TRUE(echo().delegateSetAtInitialize);
}

TEST_F(ContainerTest, BackgroundEventsAreEvaluatedAtOnceAndForegroundOnesLater) {
  app.config("");
  start();
  NotificationCenter::defaultCenter().post("UIApplicationWillResignActiveNotification");
  NotificationCenter::defaultCenter().post("UIApplicationDidEnterBackgroundNotification");
  // Read before the loop is drained: an app going to the background may not get another turn, so
  // these events cannot be put off.
  EXPECT_EQ(page().documentEvents(), (std::vector<std::string>{"resign", "pause"}));
  EXPECT_EQ(web().scripts().back(),
            "try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){veyra.fireDocumentEvent('pause', null, true);})}"
            "catch(e){console.log('exeption nativeEvalAndFetch : '+e);};");
  sim->app().pasteboard = "copied";
  NotificationCenter::defaultCenter().post("UIApplicationWillEnterForegroundNotification");
  NotificationCenter::defaultCenter().post("UIApplicationDidBecomeActiveNotification");
  EXPECT_EQ(page().documentEvents().size(), 2u) << "resume and active wait for later events";
  sim->loop().drain();
  EXPECT_EQ(page().documentEvents(), (std::vector<std::string>{"resign", "pause", "resume", "active"}));
  // The pasteboard's text is written back once, as plain text, on the way to the foreground. The
  // test sets it before the notifications so that there is something to write.
  EXPECT_EQ(sim->app().pasteboardWrites, (std::vector<std::pair<std::string, std::string>>{{"copied", "public.text"}}));
}

TEST_F(ContainerTest, OrientationAnswersAskThePageFirst) {
  app.config("").info("<key>UISupportedInterfaceOrientations</key><array>"
                      "<string>UIInterfaceOrientationPortrait</string><string>UIInterfaceOrientationLandscapeLeft</string></array>");
  start();
  // Each orientation is the bit with its number: portrait is 1, which gives 2, and landscape left
  // is 4, which gives 16.
  EXPECT_EQ(vc->supportedInterfaceOrientations(), 2 | 16) << "without a page function the list decides";
  std::vector<long> asked;
  page().shouldRotateToOrientation = [&](long angle) -> std::optional<bool> {
    asked.push_back(angle);
    return angle == 0;
  };
  EXPECT_EQ(vc->supportedInterfaceOrientations(), 2);
  // Once the page has a function, all four angles are put to it, including those of orientations
  // the list leaves out. It accepts 0 only, so portrait's bit, 2, is left.
  EXPECT_EQ(asked, (std::vector<long>{0, 180, 90, -90}));
}

TEST_F(ContainerTest, MemoryWarningWaitsForPendingServices) {
  app.config(kEchoFeature);
  start();
  // A service that is still busy would lose its work if the web view went away, so one pending
  // service is enough to keep the view.
  echo().hasPendingOperation = true;
  vc->didReceiveMemoryWarning();
  EXPECT_TRUE(logged("Plugin 'EchoService' has a pending operation, memory purge is delayed for didReceiveMemoryWarning."));
  EXPECT_TRUE(vc->webView);
}

TEST_F(ContainerTest, FailedLoadShowsTheErrorPage) {
  app.config(R"(<preference name="ErrorUrl" value="error.html"/>)");
  app.file("www/error.html", "<html>error</html>");
  start();
  // The start page has finished by now, and the error page is still shown: a finished page only
  // stops the report of a failed start page.
  vc->didFailLoad({"NSURLErrorDomain", -1004, "Could not connect"});
  EXPECT_TRUE(logged("Failed to load webpage with error: Could not connect"));
  EXPECT_TRUE(web().loads().back().request->url.absoluteString().ends_with(
      "www/error.html?error=Failed%20to%20load%20webpage%20with%20error:%20Could%20not%20connect"));
}

TEST_F(ContainerTest, ErrorPageShowsOncePerFailedNavigation) {
  app.config(R"(<preference name="ErrorUrl" value="error.html"/>)");
  app.file("www/error.html", "<html>error</html>");
  start();
  auto loads = web().loads().size();
  // The loop is not run between these calls, so the error page's own load is still open when the
  // second failure comes. Its finish would end the turn as well.
  vc->didFailLoad({"NSURLErrorDomain", -1004, "Could not connect"});
  ASSERT_EQ(web().loads().size(), loads + 1);
  // The error page's own failure shows it no more.
  vc->didFailLoad({"NSURLErrorDomain", -1004, "Could not connect"});
  EXPECT_EQ(web().loads().size(), loads + 1);
  // Another page's load ends the error page's turn: its failure shows the page again.
  auto next = std::make_shared<platform::UrlRequest>();
  next->url = web().loads().front().request->url;  // the start page
  next->mainDocumentUrl = next->url;
  // The controller is asked directly, as the web view would ask it. The question alone ends the
  // turn; no load needs to begin.
  EXPECT_TRUE(vc->shouldStartLoad(next, platform::NavigationType::LinkClicked));
  vc->didFailLoad({"NSURLErrorDomain", -1004, "Could not connect"});
  EXPECT_EQ(web().loads().size(), loads + 2);
}

TEST_F(ContainerTest, ErrorPageCarriesTheWholeMessage) {
  app.config(R"(<preference name="ErrorUrl" value="error.html"/>)");
  app.file("www/error.html", "<html>error</html>");
  start();
  vc->didFailLoad({"NSURLErrorDomain", -1, "bad [host] #2"});
  auto url = web().loads().back().request->url;
  EXPECT_FALSE(url.fragment().has_value());
  // The brackets and the number sign are escaped as %5B, %5D and %23. A bare number sign would
  // have moved the 2 into a fragment.
  EXPECT_EQ(url.query(), "error=Failed%20to%20load%20webpage%20with%20error:%20bad%20%5Bhost%5D%20%232");
  // A page reads its query as name=value pairs split at "&", with "+" for a blank.
  for (std::string text : {"a&b=c", "x+y = 2", "100% & more", "q?r=s#t"}) {
    // Without this call the controller would still count the error page as on its way and ignore
    // the next failure, and the checks would read the previous URL again.
    vc->didFinishLoad();  // the error page shown last has loaded
    vc->didFailLoad({"NSURLErrorDomain", -1, text});
    auto query = web().loads().back().request->url.query().value_or("");
    ASSERT_TRUE(query.starts_with("error=")) << query;
    std::string value = query.substr(6);
    EXPECT_EQ(value.find_first_of("&=+#"), std::string::npos) << value;
    // Decoding must give back the exact text. For "a&b=c" the value ends in a%26b%3Dc, and a
    // percent sign in the message has to be escaped itself to survive.
    EXPECT_EQ(removePercentEscapes(value).value_or(""), "Failed to load webpage with error: " + text);
  }
}

TEST_F(ContainerTest, TerminationEmptiesTheTemporaryFolderWithoutFollowingLinks) {
  app.config("");
  start();
  namespace fs = std::filesystem;
  fs::path tmp = sim->homeFolders().tmp();
  fs::path outside = sim->homeFolders().documents() / "keep.txt";
  std::ofstream(outside) << "keep";
  fs::create_directories(tmp / "dir" / "nested");
  std::ofstream(tmp / "dir" / "nested" / "f") << "x";
  std::ofstream(tmp / "file") << "x";
  // The link leads to the folder that holds keep.txt, so a removal that went through links would
  // delete that file.
  fs::create_symlink(sim->homeFolders().documents(), tmp / "link");
  NotificationCenter::defaultCenter().post("UIApplicationWillTerminateNotification");
  // is_empty throws for a missing path, so this also proves that the folder itself is kept.
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_TRUE(fs::exists(outside)) << "a link is removed, never followed";
}

TEST_F(ContainerTest, ScriptMessageCarriesABatchThatRunsAndAnswers) {
  app.config(kEchoFeature);
  start();
  // A message is a list of calls, each with callback id, service, action and arguments. The answer
  // comes back under the same id with its value as JSON, hence the quotes inside the string.
  ASSERT_TRUE(web().postScriptMessage(R"([["Echo1","Echo","echo",["by message"]]])"));
  sim->loop().drain();
  ASSERT_EQ(page().callbacks().size(), 1u);
  EXPECT_EQ(page().callbacks()[0].callbackId, "Echo1");
  EXPECT_EQ(page().callbacks()[0].messageJson, "\"by message\"");
  // Holds the web view by a pointer of its own, so that it outlives the controller and can still
  // be sent a message.
  auto webView = std::static_pointer_cast<sim::SimWebView>(vc->webView);
  vc.reset();
  EXPECT_FALSE(webView->postScriptMessage("[]")) << "a container that went away takes no more messages";
}

}  // namespace
}  // namespace vyr
