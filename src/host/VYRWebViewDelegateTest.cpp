/*
 * Drives the load tracker through a simulated web view and checks its state, its load count and
 * what it forwards to a recording container. A navigation asks the tracker a question, and the
 * test then sends the start, finish or failure reports by hand, so each order of events is chosen
 * exactly. The fixture installs the simulated platform with a system version before it creates the
 * tracker. On 9.3 the tracker counts loads, while on 5.1.1 a start report that no navigation
 * announced makes it poll the page with scripts. Polling tests move time by advancing the
 * simulated loop, and nothing waits on a real clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "backends/sim/SimPlatform.h"
#include "host/VYRWebViewDelegate.h"

namespace vyr {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in `vyr` itself; inside
// the unnamed namespace below it would not be found and a failed comparison would not print the
// state's number.
void PrintTo(VYRWebViewDelegate::State state, std::ostream* os) { *os << "state " << static_cast<long>(state); }

namespace {

using platform::NavigationType;
using State = VYRWebViewDelegate::State;

// Stands where the container stands: records what the tracker forwards.
class RecordingContainer : public platform::WebViewDelegate {
 public:
  // The question is recorded before the answer is given, so refused navigations show up in
  // `questions` too.
  bool shouldStartLoad(const platform::UrlRequestPtr&, NavigationType type) override {
    questions.push_back(type);
    return allowNavigation;
  }
  void didStartLoad() override { events.push_back("start"); }
  void didFinishLoad() override { events.push_back("finish"); }
  void didFailLoad(const platform::Error& error) override {
    // The code goes into the event text so that one vector comparison checks the order and the
    // kind of failure; the whole error is kept apart for tests that look at its domain or
    // description.
    events.push_back("fail " + std::to_string(error.code));
    errors.push_back(error);
  }
  void webContentProcessDidEnd() override { events.push_back("process ended"); }

  bool allowNavigation = true;
  std::vector<NavigationType> questions;
  std::vector<std::string> events;
  std::vector<platform::Error> errors;
};

// A top-level page request: the URL equals the main document's URL, which is what makes the
// tracker treat it as the page's own. The parse result is dereferenced unchecked, so pass only
// URLs that parse.
platform::UrlRequestPtr pageRequest(const std::string& url) {
  auto r = std::make_shared<platform::UrlRequest>();
  r->url = *Url::parse(url);
  r->mainDocumentUrl = r->url;
  return r;
}

// A frame's request: its URL differs from the main document's, so the tracker answers by scheme
// and leaves its state alone. Passing the same URL twice would make it a page request.
platform::UrlRequestPtr frameRequest(const std::string& url, const std::string& page) {
  auto r = std::make_shared<platform::UrlRequest>();
  r->url = *Url::parse(url);
  r->mainDocumentUrl = *Url::parse(page);
  return r;
}

// With `mainDocumentUrl` left unset, the URL comparison cannot mark the request as top-level; only
// being the web view's current request object can.
platform::UrlRequestPtr requestWithoutMainDocument(const std::string& url) {
  auto r = std::make_shared<platform::UrlRequest>();
  r->url = *Url::parse(url);
  return r;
}

// Holds the owning pointers for everything under test. The tracker keeps only weak references to
// the container and the web view, so a test that resets one of these members takes that object
// away from the tracker.
class VYRWebViewDelegateTest : public ::testing::Test {
 protected:
  // The version must be in the options before the platform is installed and the tracker is made,
  // since it decides between counting and polling. A derived fixture passes another version
  // instead of changing it later.
  explicit VYRWebViewDelegateTest(std::string systemVersion = "9.3") {
    sim::SimOptions options;
    options.device.systemVersion = std::move(systemVersion);
    sim = sim::SimPlatform::install(options);
    webView = std::dynamic_pointer_cast<sim::SimWebView>(sim->app().createWebView({}));
    // Otherwise the simulated view would complete loads by itself, and the counts between a start
    // and its finish could not be observed.
    webView->autoCompleteLoads = false;
    container = std::make_shared<RecordingContainer>();
    tracker = VYRWebViewDelegate::initWithDelegate(container, webView);
    webView->setDelegate(tracker);
  }

  // The page's question and the web view's start report: the tracker is then Loading.
  void startPage(const std::string& url) {
    webView->navigate(pageRequest(url), NavigationType::LinkClicked);
    webView->reportStart();
  }
  void loadPage(const std::string& url) {
    startPage(url);
    webView->reportFinish();
  }
  bool logged(const std::string& line) const {
    auto lines = sim->logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Compares whole script texts, so counting reads of `window.__veyraLoadToken` does not include
  // the assignments such as `window.__veyraLoadToken=1`.
  long scriptCount(const std::string& script) const {
    return std::count(webView->scripts().begin(), webView->scripts().end(), script);
  }

  // Declared first so that it is destroyed last, after the tracker, the container and the web view
  // that live on the platform.
  std::shared_ptr<sim::SimPlatform> sim;
  std::shared_ptr<sim::SimWebView> webView;
  std::shared_ptr<RecordingContainer> container;
  std::shared_ptr<VYRWebViewDelegate> tracker;
};

// The count runs from 0 when the navigation is allowed, to 1 at the start report, and back to 0 at
// the finish. The container hears nothing until the start report, because an allowed navigation
// may still never start.
TEST_F(VYRWebViewDelegateTest, PlainPageGivesOneStartAndOneFinish) {
  webView->navigate(pageRequest("http://example.com/a"), NavigationType::Other);
  EXPECT_EQ(tracker->state(), State::AwaitingStart);
  EXPECT_EQ(tracker->loadCount(), 0);
  EXPECT_TRUE(container->events.empty());

  webView->reportStart();
  EXPECT_EQ(tracker->state(), State::Loading);
  EXPECT_EQ(tracker->loadCount(), 1);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start"}));

  webView->reportFinish();
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(tracker->loadCount(), 0);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(container->questions, (std::vector<NavigationType>{NavigationType::Other}));
  EXPECT_TRUE(sim->logLines().empty());
}

// The page and one frame are in flight, a count of 2, when the process ends. If the tracker stayed
// in Loading with that count, the next navigation would pass for a redirect with frames in flight,
// and its single finish would take the count from 3 to 2 and never be forwarded.
TEST_F(VYRWebViewDelegateTest, AProcessThatEndsMidLoadEndsTheLoadAndTheNextLoadIsCountedAfresh) {
  startPage("http://example.com/a");
  webView->navigate(frameRequest("http://ads.example.net/f1", "http://example.com/a"), NavigationType::Other, false);
  webView->reportStart();
  webView->reportProcessEnded();
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(tracker->loadCount(), 0);
  loadPage("http://example.com/a");
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "process ended", "start", "finish"}));
  // The streamed `front()` is evaluated only when the expectation fails, which means there is at
  // least one line to show.
  EXPECT_TRUE(sim->logLines().empty()) << sim->logLines().front();
}

// Frame questions leave the count at 1; only their start reports raise it, to 3. Three finishes
// then bring it to 2, 1 and 0, and the container is told at 0. Which load finished is not known,
// so the tracker relies on the number alone.
TEST_F(VYRWebViewDelegateTest, FramesAreCountedAndOnlyTheLastFinishIsForwarded) {
  startPage("http://example.com/a");
  webView->navigate(frameRequest("http://ads.example.net/f1", "http://example.com/a"), NavigationType::Other, false);
  webView->navigate(frameRequest("https://cdn.example.org/f2", "http://example.com/a"), NavigationType::Other, false);
  EXPECT_EQ(webView->navigationAnswers(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(tracker->state(), State::Loading);
  EXPECT_EQ(tracker->loadCount(), 1);

  webView->reportStart();
  webView->reportStart();
  EXPECT_EQ(tracker->loadCount(), 3);
  webView->reportFinish();
  webView->reportFinish();
  EXPECT_EQ(tracker->loadCount(), 1);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start"}));
  webView->reportFinish();
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "finish"}));
}

// A page question during Loading is taken for a redirect of the same load: the count and the state
// stay, and no second start is forwarded. With a count of 1 it is silent; with 2 it is logged, as
// a frame is then in flight as well.
TEST_F(VYRWebViewDelegateTest, RedirectWhileLoadingChangesNothingAndIsLoggedOnlyWithFramesInFlight) {
  startPage("http://example.com/a");
  webView->navigate(pageRequest("http://example.com/b"), NavigationType::Other);
  EXPECT_EQ(tracker->state(), State::Loading);
  EXPECT_EQ(tracker->loadCount(), 1);
  EXPECT_TRUE(sim->logLines().empty());

  webView->reportStart();  // a frame
  webView->navigate(pageRequest("http://example.com/c"), NavigationType::Other);
  EXPECT_EQ(tracker->state(), State::Loading);
  EXPECT_EQ(tracker->loadCount(), 2);
  EXPECT_EQ(sim->logLines(), (std::vector<std::string>{"VYRWebViewDelegate: Detected redirect when loadCount=2"}));
  EXPECT_EQ(container->events, (std::vector<std::string>{"start"}));
}

// A page question whose URL differs from the page's address only in the fragment gets no start or
// finish report, so moving to AwaitingStart would leave the tracker waiting for a load that never
// comes.
TEST_F(VYRWebViewDelegateTest, FragmentChangeIsAllowedWithoutStartingALoad) {
  loadPage("http://example.com/a");
  container->events.clear();
  webView->navigate(pageRequest("http://example.com/a#section"), NavigationType::LinkClicked);
  EXPECT_EQ(webView->navigationAnswers().back(), true);
  EXPECT_EQ(tracker->state(), State::Idle);
  // The page's address is read by script once for the load and the click together.
  EXPECT_EQ(scriptCount("location.href"), 1);
  webView->navigate(pageRequest("http://example.com/a#other"), NavigationType::LinkClicked);
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_TRUE(container->events.empty());
}

TEST_F(VYRWebViewDelegateTest, LinkToTheFragmentShownStaysInTheDocument) {
  loadPage("http://example.com/a");
  webView->navigate(pageRequest("http://example.com/a#top"), NavigationType::LinkClicked);
  container->events.clear();
  // The URL asked for is now the page's address, fragment included. These three types still count
  // as a move within the document, so the navigation type has to be looked at as well as the URL.
  for (auto type : {NavigationType::LinkClicked, NavigationType::Other, NavigationType::BackForward}) {
    webView->navigate(pageRequest("http://example.com/a#top"), type);
    EXPECT_EQ(webView->navigationAnswers().back(), true);
    EXPECT_EQ(tracker->state(), State::Idle) << static_cast<int>(type);
  }
  // Forms and reloads of that URL load it again.
  for (auto type : {NavigationType::FormSubmitted, NavigationType::FormResubmitted}) {
    webView->navigate(pageRequest("http://example.com/a#top"), type);
    EXPECT_EQ(tracker->state(), State::AwaitingStart) << static_cast<int>(type);
    webView->reportStart();
    webView->reportFinish();
  }
  // The events were cleared after the page load, so both pairs come from the two form types and
  // none from the first loop.
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "finish", "start", "finish"}));
}

// The first start and finish belong to the initial load and the second pair to the reload; the
// fragment click between them adds nothing.
TEST_F(VYRWebViewDelegateTest, ReloadOfTheSameUrlIsANewNavigation) {
  loadPage("http://example.com/a");
  webView->navigate(pageRequest("http://example.com/a#top"), NavigationType::LinkClicked);
  ASSERT_EQ(tracker->state(), State::Idle);
  // The page's address, not the current request's, tells a reload from a fragment change.
  webView->navigate(pageRequest("http://example.com/a#top"), NavigationType::Reload);
  EXPECT_EQ(tracker->state(), State::AwaitingStart);
  EXPECT_EQ(tracker->loadCount(), 0);
  webView->reportStart();
  webView->reportFinish();
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "finish", "start", "finish"}));
}

// Checks the two ways of being top-level separately, by using requests without a main document so
// that only object identity can apply.
TEST_F(VYRWebViewDelegateTest, TopLevelMeansTheCurrentRequestObjectOrUrlEqualToMainDocument) {
  // A page whose request names no main document is taken for a frame until it is current.
  auto request = requestWithoutMainDocument("http://example.com/a");
  // The tracker is asked before the request becomes current, so at that moment neither way applies
  // and it stays Idle. The assertion below confirms that the request is current afterwards.
  webView->navigate(request, NavigationType::Other);
  EXPECT_EQ(tracker->state(), State::Idle);
  ASSERT_EQ(webView->currentRequest(), request);

  // Passing false keeps the earlier request current, which the last step needs: it reloads that
  // very object and is then recognised as the page.
  webView->navigate(requestWithoutMainDocument("http://example.com/a"), NavigationType::Reload, false);
  EXPECT_EQ(tracker->state(), State::Idle) << "an equal URL in another request object is no reload";

  webView->navigate(request, NavigationType::Reload);
  EXPECT_EQ(tracker->state(), State::AwaitingStart);
}

// The first page was allowed but never started, so the container gets a failure in place of its
// finish. The number in the message is the State value, here AwaitingStart = 1. The new navigation
// then goes on normally with a count of 0.
TEST_F(VYRWebViewDelegateTest, NavigationBeforeTheLastOneStartedIsForwardedAsFailureCodeOne) {
  webView->navigate(pageRequest("http://example.com/a"), NavigationType::LinkClicked);
  webView->navigate(pageRequest("http://example.com/b"), NavigationType::LinkClicked);
  EXPECT_EQ(webView->navigationAnswers(), (std::vector<bool>{true, true}));
  EXPECT_EQ(sim->logLines(), (std::vector<std::string>{"VYRWebViewDelegate: Navigation started when state=1"}));
  ASSERT_EQ(container->errors.size(), 1u);
  EXPECT_EQ(container->errors[0].domain, "VYRWebViewDelegate");
  EXPECT_EQ(container->errors[0].code, 1);
  EXPECT_EQ(container->errors[0].localizedDescription, "VYRWebViewDelegate: Navigation started when state=1");
  EXPECT_EQ(tracker->state(), State::AwaitingStart);
  EXPECT_EQ(tracker->loadCount(), 0);

  webView->reportStart();
  webView->reportFinish();
  EXPECT_EQ(container->events, (std::vector<std::string>{"fail 1", "start", "finish"}));
}

// A cancellation takes one off the count, 1 to 0, and parks the tracker in Cancelled instead of
// Idle. That difference matters at the next start: in Idle it would be ignored on this system, in
// Cancelled it resumes Loading and a new start is forwarded.
TEST_F(VYRWebViewDelegateTest, CancelledLoadResumesOnTheNextStart) {
  startPage("http://example.com/a");
  webView->reportFailure({"NSURLErrorDomain", -999, "cancelled"});
  EXPECT_EQ(tracker->state(), State::Cancelled);
  EXPECT_EQ(tracker->loadCount(), 0);
  webView->reportFinish();  // ignored while cancelled
  EXPECT_EQ(tracker->state(), State::Cancelled);

  webView->reportStart();
  EXPECT_EQ(tracker->state(), State::Loading);
  EXPECT_EQ(tracker->loadCount(), 1);
  webView->reportFinish();
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "fail -999", "start", "finish"}));
}

// The page and a frame make 2, the cancellation leaves 1 and the next start makes 2 again, so it
// takes both finishes to reach 0 and forward one. The cancellation is forwarded even though a
// frame is still in flight.
TEST_F(VYRWebViewDelegateTest, CancellationWithAFrameInFlightKeepsItCounted) {
  startPage("http://example.com/a");
  webView->reportStart();
  webView->reportFailure({"NSURLErrorDomain", -999, "cancelled"});
  EXPECT_EQ(tracker->loadCount(), 1);
  webView->reportStart();
  EXPECT_EQ(tracker->loadCount(), 2);
  webView->reportFinish();
  webView->reportFinish();
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "fail -999", "start", "finish"}));
}

// The cancelled load has already been reported as failed, so a new page question adds neither a
// log line nor a code 1 failure, unlike one asked in AwaitingStart.
TEST_F(VYRWebViewDelegateTest, NavigationAfterCancellationStartsOver) {
  startPage("http://example.com/a");
  webView->reportFailure({"NSURLErrorDomain", -999, "cancelled"});
  webView->navigate(pageRequest("http://example.com/b"), NavigationType::LinkClicked);
  EXPECT_EQ(tracker->state(), State::AwaitingStart);
  EXPECT_EQ(tracker->loadCount(), 0);
  EXPECT_TRUE(sim->logLines().empty());
}

// Whether a failure is forwarded depends on the count before it, here 2. A failure other than a
// cancellation sets the count to -1 outright, where a cancellation would have left 1.
TEST_F(VYRWebViewDelegateTest, FailureWithFramesInFlightIsNotForwarded) {
  startPage("http://example.com/a");
  webView->reportStart();
  webView->reportFailure({"NSURLErrorDomain", -1001, "timed out"});
  EXPECT_EQ(tracker->state(), State::Loading);
  EXPECT_EQ(tracker->loadCount(), -1);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start"}));
}

// With a count of 1 the failed load is the whole page load, so the container receives the web
// view's own error unchanged in its description. The count ends at -1, the value a new tracker
// has, and not at 0 as after a finish.
TEST_F(VYRWebViewDelegateTest, FailureOfTheOnlyLoadIsForwardedAndEndsIt) {
  startPage("http://example.com/a");
  webView->reportFailure({"NSURLErrorDomain", -1003, "host not found"});
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(tracker->loadCount(), -1);
  ASSERT_EQ(container->errors.size(), 1u);
  EXPECT_EQ(container->errors[0].localizedDescription, "host not found");
}

// In AwaitingStart a failure is passed on without a start before it, so the container must accept
// a failure for a load it never saw begin.
TEST_F(VYRWebViewDelegateTest, FailureBeforeTheStartIsForwarded) {
  struct Row {
    long code;
    State after;
  };
  for (Row row : {Row{-999, State::Cancelled}, Row{-1009, State::Idle}}) {
    SCOPED_TRACE(row.code);
    // Both rows use the same tracker: the second navigation begins in Cancelled, left by the first
    // row, and clearing the events keeps the rows' expectations apart.
    container->events.clear();
    webView->navigate(pageRequest("http://example.com/a"), NavigationType::LinkClicked);
    webView->reportFailure({"NSURLErrorDomain", row.code, "failed"});
    EXPECT_EQ(tracker->state(), row.after);
    EXPECT_EQ(container->events, (std::vector<std::string>{"fail " + std::to_string(row.code)}));
  }
}

// A finish here cannot belong to the awaited page, which has not started. Taking it as the end
// would send the container a finish without a start.
TEST_F(VYRWebViewDelegateTest, FinishBeforeTheStartIsLoggedAndIgnored) {
  webView->navigate(pageRequest("http://example.com/a"), NavigationType::LinkClicked);
  webView->reportFinish();
  EXPECT_EQ(tracker->state(), State::AwaitingStart);
  EXPECT_TRUE(container->events.empty());
  EXPECT_EQ(sim->logLines(),
            (std::vector<std::string>{"VYRWebViewDelegate: Unexpected didFinish while waiting for load start."}));
}

// Late reports after the page is done must not produce a second finish or a failure for a load
// already closed, and they are not logged either.
TEST_F(VYRWebViewDelegateTest, ReportsInIdleAreIgnored) {
  loadPage("http://example.com/a");
  webView->reportFinish();
  webView->reportFailure({"NSURLErrorDomain", -1004, "refused"});
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "finish"}));
  EXPECT_TRUE(sim->logLines().empty());
}

// Frame questions are answered by scheme and never move the tracker out of Idle. The last two rows
// show the difference in case: `HTTPS` is allowed through the loading system, while `TEL` does not
// match the lower-case `tel`.
TEST_F(VYRWebViewDelegateTest, FrameNavigationsFollowTheLoadableSchemes) {
  struct Row {
    const char* url;
    bool allowed;
  };
  const Row rows[] = {
      {"tel:+15551234", true},         {"mailto:a@example.com", true},
      {"sms:+15551234", true},         {"blob:http://example.com/1", true},
      {"http://example.com/f", true},  {"about:blank", true},
      {"HTTPS://example.com/f", true}, {"gopher://example.com/", false},
      {"TEL:+15551234", false},
  };
  loadPage("http://example.com/a");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    webView->navigate(frameRequest(row.url, "http://example.com/a"), NavigationType::Other, false);
    EXPECT_EQ(webView->navigationAnswers().back(), row.allowed);
  }
  EXPECT_EQ(tracker->state(), State::Idle);

  // The same URL was refused in the table above. Its new answer shows that the loading system is
  // consulted for each question and that the first refusal is not remembered.
  sim->app().loadableSchemes.insert("gopher");
  webView->navigate(frameRequest("gopher://example.com/", "http://example.com/a"), NavigationType::Other, false);
  EXPECT_TRUE(webView->navigationAnswers().back());
}

// With no loadable scheme left, the page itself is still allowed, `tel` passes as a scheme other
// apps open, and the http frame is refused. So the scheme check applies to frames and not to
// top-level pages.
TEST_F(VYRWebViewDelegateTest, TelFrameIsAllowedEvenWhenTheLoadingSystemHandlesNothing) {
  sim->app().loadableSchemes.clear();
  loadPage("http://example.com/a");
  webView->navigate(frameRequest("tel:+15551234", "http://example.com/a"), NavigationType::LinkClicked, false);
  webView->navigate(frameRequest("http://example.com/f", "http://example.com/a"), NavigationType::Other, false);
  EXPECT_EQ(webView->navigationAnswers(), (std::vector<bool>{true, true, false}));
}

// The count stays at its initial -1, which shows that the refusal came before any tracking began;
// an allowed navigation would have set it to 0.
TEST_F(VYRWebViewDelegateTest, WhatTheContainerRefusesIsRefusedAndChangesNothing) {
  container->allowNavigation = false;
  webView->navigate(pageRequest("http://example.com/a"), NavigationType::FormSubmitted);
  EXPECT_EQ(webView->navigationAnswers(), (std::vector<bool>{false}));
  EXPECT_EQ(container->questions, (std::vector<NavigationType>{NavigationType::FormSubmitted}));
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(tracker->loadCount(), -1);
}

// The counterpart of the polling tests: the same unannounced start report on 9.3 neither runs a
// script nor schedules a poll.
TEST_F(VYRWebViewDelegateTest, StartInIdleOnCurrentSystemIsIgnored) {
  webView->reportStart();
  webView->reportFinish();
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_TRUE(container->events.empty());
  EXPECT_TRUE(webView->scripts().empty());
  EXPECT_EQ(sim->loop().delayedCount(), 0u);
}

// The second navigation interrupts the first, so there is a failure to forward but no one to
// receive it; the tracker must cope and still allow both navigations.
TEST_F(VYRWebViewDelegateTest, WithoutContainerNothingIsForwardedAndTrackingGoesOn) {
  container.reset();
  webView->navigate(pageRequest("http://example.com/a"), NavigationType::LinkClicked);
  webView->navigate(pageRequest("http://example.com/b"), NavigationType::LinkClicked);
  webView->reportStart();
  EXPECT_EQ(tracker->state(), State::Loading);
  webView->reportFinish();
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(webView->navigationAnswers(), (std::vector<bool>{true, true}));
}

// Same fixture on a system version where the tracker polls. Polling begins with a start report in
// Idle, so these tests call `reportStart` without a navigation first.
class VYRWebViewDelegatePollingTest : public VYRWebViewDelegateTest {
 protected:
  VYRWebViewDelegatePollingTest() : VYRWebViewDelegateTest("5.1.1") {}
};

// The start report marks the old page with token 1 and polls at once, which is the first poll. As
// long as that token can be read back, the old page is still there.
TEST_F(VYRWebViewDelegatePollingTest, OldPageStillThereIsPolledEveryIntervalAtMostFiftyTimes) {
  webView->reportStart();
  EXPECT_EQ(tracker->state(), State::PollingStart);
  EXPECT_EQ(scriptCount("window.__veyraLoadToken=1"), 1);
  EXPECT_EQ(tracker->loadStartPollCount(), 1);

  // At 0.04 seconds no further poll has run; the second has by 0.06 and the third by 0.11, in line
  // with an interval of 0.05.
  sim->loop().advance(0.04);
  EXPECT_EQ(tracker->loadStartPollCount(), 1);
  sim->loop().advance(0.02);
  EXPECT_EQ(tracker->loadStartPollCount(), 2);
  sim->loop().advance(0.05);
  EXPECT_EQ(tracker->loadStartPollCount(), 3);

  sim->loop().advance(60);
  // Fifty polls at that interval are over after 49 × 0.05 = 2.45 seconds, far inside the 60. The
  // tracker then gives up without telling the container and remains in PollingStart with nothing
  // scheduled.
  EXPECT_EQ(tracker->loadStartPollCount(), 50);
  EXPECT_EQ(scriptCount("window.__veyraLoadToken"), 50);
  EXPECT_EQ(sim->loop().delayedCount(), 0u);
  EXPECT_EQ(tracker->state(), State::PollingStart);
  EXPECT_TRUE(container->events.empty());
}

// A new document has lost the token set on the old one, and that is how the start is recognised.
// The tracker then marks the new document with the next token, 2, and polls its `readyState`.
TEST_F(VYRWebViewDelegatePollingTest, NewPageIsForwardedAsStartThenFinishWhenItsDocumentHasLoaded) {
  webView->reportStart();
  sim->loop().advance(0.12);
  EXPECT_EQ(tracker->loadStartPollCount(), 3);

  webView->page().resetForNewDocument();  // the new document replaces the old one
  webView->page().readyState = "interactive";
  sim->loop().advance(0.05);
  EXPECT_EQ(tracker->state(), State::PollingFinish);
  EXPECT_EQ(tracker->curLoadToken(), 2);
  EXPECT_EQ(scriptCount("window.__veyraLoadToken=2"), 1);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start"}));

  // Finish polls have no limit.
  sim->loop().advance(10);
  EXPECT_EQ(tracker->state(), State::PollingFinish);
  // Ten seconds hold about 200 polls at 0.05 seconds, so a bound of 150 leaves some slack and is
  // still well past the limit of 50 that start polls have.
  EXPECT_GT(scriptCount("document.readyState"), 150);

  webView->page().readyState = "loaded";
  sim->loop().advance(0.05);
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(sim->loop().delayedCount(), 0u);
}

// The loop is never advanced, so both state changes must come from the reports themselves. What
// was reported does not matter: the failure leads to a start and the start to a finish, because
// the page's condition decides.
TEST_F(VYRWebViewDelegatePollingTest, ReportsWhilePollingPollAtOnce) {
  webView->reportStart();
  webView->page().resetForNewDocument();
  webView->reportFailure({"NSURLErrorDomain", -1, "frame"});  // a report in PollingStart polls without waiting
  EXPECT_EQ(tracker->state(), State::PollingFinish);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start"}));

  webView->page().readyState = "complete";
  webView->reportStart();  // and so does one in PollingFinish
  EXPECT_EQ(tracker->state(), State::Idle);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "finish"}));
}

// The container has been told of a start here, so the interrupted load must be closed with a
// failure. The 4 in the log line is PollingFinish.
TEST_F(VYRWebViewDelegatePollingTest, NavigationWhileWaitingForTheFinishFailsWithCodeOne) {
  webView->reportStart();
  webView->page().resetForNewDocument();
  sim->loop().advance(0.05);
  ASSERT_EQ(tracker->state(), State::PollingFinish);

  webView->navigate(pageRequest("http://example.com/b"), NavigationType::LinkClicked);
  EXPECT_EQ(sim->logLines(), (std::vector<std::string>{"VYRWebViewDelegate: Navigation started when state=4"}));
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "fail 1"}));
  EXPECT_EQ(tracker->state(), State::AwaitingStart);
  EXPECT_EQ(tracker->loadCount(), 0);
  sim->loop().advance(1);  // the pending finish poll finds another state and stops
  EXPECT_EQ(sim->loop().delayedCount(), 0u);
  EXPECT_EQ(container->events.size(), 2u);
}

// In PollingStart the container has not been told of a start, so there is nothing to fail and
// nothing is logged. After the page question even this system counts reports, and the five seconds
// show that the old start poll adds no events of its own.
TEST_F(VYRWebViewDelegatePollingTest, NavigationWhileWaitingForTheNewPageStartsOverQuietly) {
  webView->reportStart();
  webView->navigate(pageRequest("http://example.com/b"), NavigationType::LinkClicked);
  EXPECT_EQ(tracker->state(), State::AwaitingStart);
  EXPECT_TRUE(sim->logLines().empty());
  webView->reportStart();
  webView->reportFinish();
  sim->loop().advance(5);
  EXPECT_EQ(container->events, (std::vector<std::string>{"start", "finish"}));
}

// A scheduled poll must not keep either object alive. Each half drops the last owner of one object
// while a poll is pending and then lets the loop run past it.
TEST_F(VYRWebViewDelegatePollingTest, PendingPollsOutliveNeitherTheTrackerNorTheWebView) {
  webView->reportStart();
  std::size_t scriptsBefore = webView->scripts().size();
  tracker.reset();
  sim->loop().advance(1);
  // A living tracker would have polled about 20 times in that second, each time adding a script.
  EXPECT_EQ(webView->scripts().size(), scriptsBefore);

  auto second = VYRWebViewDelegate::initWithDelegate(container, webView);
  webView->setDelegate(second);
  webView->reportStart();
  webView->page().resetForNewDocument();
  sim->loop().advance(0.05);
  ASSERT_EQ(second->state(), State::PollingFinish);
  // The second tracker is waiting for the finish when the view goes. Its poll ends without
  // rescheduling and without a page to ask, so the state stays as it was.
  webView.reset();
  sim->loop().advance(1);
  EXPECT_EQ(sim->loop().delayedCount(), 0u);
  EXPECT_EQ(second->state(), State::PollingFinish);
}

}  // namespace
}  // namespace vyr
