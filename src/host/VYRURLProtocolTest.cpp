/*
 * Sends requests through the simulated loading system and checks which ones the host claims, what
 * it answers and what still reaches the network. A started container supplies the identity that
 * requests name in their headers, and its echo service records which commands ran. Work for the
 * command queue is posted to the main loop, so the tests drain the loop before they look at the
 * commands. Rejections are compared both as response bodies and as log lines.
 */
#include "host/VYRURLProtocol.h"

#include "host/testing/HostTestFixture.h"
#include "host/VYRWhitelist.h"

namespace vyr {
namespace {

using testing::ContainerTest;
using testing::kEchoFeature;

platform::UrlRequest request(const std::string& url, platform::Headers headers = {}) {
  platform::UrlRequest r;
  r.url = Url::parse(url).value();
  r.headers = std::move(headers);
  return r;
}

class URLProtocolTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    // The configuration has to be in place before start(). It makes allowed.example the permitted
    // web origin, so refused.example stands for the others.
    app.config(std::string(kEchoFeature) + R"(<access origin="https://allowed.example/*"/>)");
    start();
    // Drops what starting the container logged, so that tests can compare the whole log.
    sim->clearLog();
  }
  std::string id() const { return std::to_string(vc->identity()); }
  std::string wwwUrl() const { return Url::fileUrlWithPath((app.path() / "www").string()).absoluteString(); }
  // An exec request of this container's page.
  platform::UrlRequest exec(std::optional<std::string> rc, std::optional<std::string> cmds = std::nullopt,
                            const std::string& url = "file:///!tandle_exec") {
    // A header is added only when a value is given, so tests can tell a missing "rc" or "cmds"
    // from one that is present.
    platform::Headers headers{{"vc", id()}};
    if (rc) headers["rc"] = *rc;
    if (cmds) headers["cmds"] = *cmds;
    return request(url, headers);
  }
  static std::string echoBatch(const std::string& callbackId) {
    // For "C" this gives [["C","Echo","echo",["x"]]]: a list with one command, made of callback
    // id, service, action and arguments.
    return R"([[")" + callbackId + R"(","Echo","echo",["x"]]])";
  }
  // Opens the poke sequence, which the queue starts at 1 after a page load.
  void openPokeSequence() {
    ASSERT_TRUE(sim->loading().load(exec("1")).claimed);
    sim->loop().drain();
  }
  bool reachedNetwork(const std::string& url) const {
    // Compares the full text of the URL, so letter case and percent escapes must match what was
    // sent.
    auto sent = sim->loading().networkRequests();
    return std::find(sent.begin(), sent.end(), url) != sent.end();
  }
};

TEST_F(URLProtocolTest, RequestsAreTheirOwnCanonicalFormAndNeverCacheEquivalent) {
  auto asked = exec("1", echoBatch("Echo1"));
  auto canonical = VYRURLProtocol::canonicalRequestForRequest(asked);
  EXPECT_EQ(canonical.url, asked.url);
  EXPECT_EQ(canonical.headers, asked.headers);
  EXPECT_FALSE(VYRURLProtocol::requestIsCacheEquivalent(asked, asked));
}

TEST_F(URLProtocolTest, SenderIsTheVcHeaderOrTheNumberAfterTheLastParenthesisOfTheUserAgent) {
  const std::string me = id();
  struct Row {
    platform::Headers headers;
    bool named;
  } rows[] = {
      {{{"vc", me}}, true},
      {{{"VC", me}}, true},  // header names are case-insensitive
      {{{"User-Agent", "Mozilla/5.0 (iPhone; CPU) Mobile (" + me + ")"}}, true},
      {{{"User-Agent", "Mozilla/5.0 (" + me + ") Mobile (7)"}}, false},  // only the last "(" counts
      {{{"User-Agent", "App ( +" + me + "x"}}, true},                    // blanks, sign, trailing text
      {{{"User-Agent", "App " + me}}, false},                             // no "(": no container
      {{{"User-Agent", "App ()"}}, false},
      {{{"vc", "12"}}, false},
      // A "vc" that names no registered container falls back to the user agent.
      {{{"vc", "12"}, {"User-Agent", "App (" + me + ")"}}, true},
      {{{"vc", "junk"}, {"User-Agent", "App (" + me + ")"}}, true},
      {{}, false},
  };
  // The identity differs from run to run, so the rows build their headers from it; 12 and 7 stand
  // for numbers that no container has.
  for (const auto& row : rows) {
    auto r = request("https://refused.example/", row.headers);
    auto sender = VYRURLProtocol::senderOf(r);
    // On failure the first header's value is printed to show which row it was.
    EXPECT_EQ(sender.has_value(), row.named) << (row.headers.empty() ? "" : row.headers.begin()->second);
    if (sender) {
      EXPECT_EQ(*sender, vc->identity());
    }
  }
}

TEST_F(URLProtocolTest, PokeIsClaimedAnsweredAtOnceAndRunsTheQueueLaterOnTheMainThread) {
  openPokeSequence();
  // The command waits in the page's own queue. The poke carries no command; it only makes the host
  // fetch what is waiting.
  page().queueCommand(Value("P"), "Echo", "echo", {Value("x")});
  // The number jumps from 1 to 5, and the waiting command is still expected to run.
  auto response = sim->loading().load(exec("5"));
  EXPECT_TRUE(response.claimed);
  ASSERT_TRUE(response.response);
  EXPECT_EQ(response.response->statusCode, 200);
  EXPECT_EQ(response.response->httpVersion, "HTTP/1.1");
  EXPECT_EQ(response.response->headers, (platform::Headers{{"Content-Type", "text/plain"}}));
  // The value of kUrlCacheStorageNotAllowed, which is passed with each answer.
  EXPECT_EQ(response.cacheStoragePolicy, 2);
  EXPECT_TRUE(response.body.empty());
  EXPECT_TRUE(response.finished);
  EXPECT_TRUE(echo().calls.empty()) << "the answer does not wait for the main thread";
  sim->loop().drain();
  EXPECT_EQ(echo().calls, std::vector<std::string>{"P"});
}

TEST_F(URLProtocolTest, ExecWithCommandsIsPassedOnAndItsBatchRunsOnceHoweverOftenItIsAskedAbout) {
  // The 3 makes the loading system ask three times about one request. The asks share an
  // identifier, by which the handler knows that the batch was already handed over.
  auto response = sim->loading().load(exec("1", echoBatch("C")), 3);
  // Handing over commands does not claim the request: its file URL is not refused, so it goes on
  // to the network while the batch waits for the main loop.
  EXPECT_FALSE(response.claimed);
  EXPECT_TRUE(reachedNetwork("file:///!tandle_exec"));
  EXPECT_TRUE(echo().calls.empty());
  sim->loop().drain();
  EXPECT_EQ(echo().calls, std::vector<std::string>{"C"}) << "batch handed over once, then executed";
  ASSERT_EQ(page().callbacks().size(), 1u);
  EXPECT_EQ(page().callbacks()[0].callbackId, "C");

  // Another request with the same batch is a new request: it runs again.
  sim->loading().load(exec("2", echoBatch("C")));
  sim->loop().drain();
  EXPECT_EQ(echo().calls.size(), 2u);
}

TEST_F(URLProtocolTest, ExecWithoutRequestNumberIsLoggedAndHandsNothingOver) {
  // A command left waiting in the page shows whether the queue was woken: it must still be there
  // at the end.
  page().queueCommand(Value("Q"), "Echo", "echo");
  // Tried without and with commands, because the missing number is noticed before the commands are
  // looked at.
  for (const auto& cmds : {std::optional<std::string>(), std::optional<std::string>(echoBatch("C"))}) {
    sim->clearLog();
    auto response = sim->loading().load(exec(std::nullopt, cmds));
    EXPECT_FALSE(response.claimed);
    sim->loop().drain();
    EXPECT_EQ(sim->logLines(), std::vector<std::string>{"!veyra request missing rc header"});
  }
  EXPECT_TRUE(echo().calls.empty());
  EXPECT_EQ(page().queuedCount(), 1u) << "nothing was fetched";
}

TEST_F(URLProtocolTest, ExecOfAnUnknownSenderIsLeftAloneWithoutWhitelistCheck) {
  // No headers, an unknown "vc" and an unknown number in the user agent. The origin is a refused
  // one, so a whitelist check would have claimed the request and logged a rejection; neither may
  // happen.
  for (const auto& headers : {platform::Headers{}, platform::Headers{{"vc", "12"}, {"rc", "1"}, {"cmds", echoBatch("C")}},
                              platform::Headers{{"User-Agent", "Other (12)"}, {"rc", "1"}}}) {
    auto response = sim->loading().load(request("https://refused.example/!tandle_exec", headers));
    EXPECT_FALSE(response.claimed);
  }
  sim->loop().drain();
  EXPECT_TRUE(echo().calls.empty());
  EXPECT_TRUE(sim->logLines().empty());
}

TEST_F(URLProtocolTest, RefusedUrlOfTheContainerIsAnswered401WithTheRejectionText) {
  struct Row {
    std::string url;
    platform::Headers headers;
  } rows[] = {
      {"https://refused.example/a?b#c", {{"vc", id()}}},
      {"https://refused.example/ua", {{"User-Agent", vc->userAgent()}}},
      // A capital scheme is governed like its lower-case form.
      {"HTTPS://refused.example/caps", {{"vc", id()}}},
      {"FtP://refused.example/caps", {{"vc", id()}}},
      // A "vc" naming no container does not skip the check when the user agent names one.
      {"https://refused.example/stale-vc", {{"vc", "99"}, {"User-Agent", vc->userAgent()}}},
      // Files outside the app's folders, whatever the origin "file:///*" says.
      {"file:///etc/hostname", {{"vc", id()}}},
      {wwwUrl() + "/%2e%2e/%2e%2e/secret.txt", {{"vc", id()}}},
  };
  // The last row hides ".." as %2e%2e: two steps up from www lead out of the app's folder, so the
  // path must be decoded before it is judged.
  for (const auto& row : rows) {
    sim->clearLog();
    auto response = sim->loading().load(request(row.url, row.headers));
    // The text quotes the URL as it was asked for, with its capitals, escapes, query and fragment.
    std::string rejection = "ERROR whitelist rejection: url='" + row.url + "'";
    EXPECT_TRUE(response.claimed) << row.url;
    ASSERT_TRUE(response.response) << row.url;
    EXPECT_EQ(response.response->statusCode, 401);
    EXPECT_EQ(response.response->headers, (platform::Headers{{"Content-Type", "text/plain"}}));
    EXPECT_EQ(response.cacheStoragePolicy, 2);
    EXPECT_EQ(response.bodyText(), rejection);
    EXPECT_EQ(sim->logLines(), std::vector<std::string>{rejection}) << "logged once, at decision time";
    EXPECT_FALSE(reachedNetwork(row.url));
  }
}

TEST_F(URLProtocolTest, WhatTheWhitelistDoesNotRefuseGoesOnToTheLoadingSystem) {
  struct Row {
    std::string url;
    platform::Headers headers;
  } rows[] = {
      {"https://allowed.example/page", {{"vc", id()}}},
      {"HTTPS://ALLOWED.EXAMPLE/page", {{"vc", id()}}},
      {"tel:123", {{"vc", id()}}},  // a scheme the whitelist does not govern
      {wwwUrl() + "/index.html", {{"vc", id()}}},
      {Url::fileUrlWithPath((sim->homeFolders().tmp() / "vyr_photo_001.jpg").string()).absoluteString(), {{"vc", id()}}},
      {"file:///etc/hostname", {{"User-Agent", "Another web view"}}},
      {"https://refused.example/stranger", {{"User-Agent", "Another web view"}}},
      {"https://refused.example/other", {{"vc", "12"}}},
  };
  // The rows pass for different reasons: an allowed origin in either letter case, an ungoverned
  // scheme, files inside the app's or the temporary folder, and senders that are no registered
  // container. For such senders even /etc/hostname is left to the loading system.
  for (const auto& row : rows) {
    auto response = sim->loading().load(request(row.url, row.headers));
    EXPECT_FALSE(response.claimed) << row.url;
    EXPECT_TRUE(reachedNetwork(row.url)) << row.url;
  }
  // An allowed request leaves no trace in the log.
  EXPECT_TRUE(sim->logLines().empty());
}

TEST_F(URLProtocolTest, ExecPathOnARefusedOriginDoesNotReachIt) {
  openPokeSequence();
  const std::string url = "https://refused.example/!tandle_exec";
  std::string rejection = "ERROR whitelist rejection: url='" + url + "'";
  // With commands: they are the page's own, so they run; the request itself is refused.
  auto withCommands = sim->loading().load(exec("2", echoBatch("C"), url), 2);
  // The batch is posted before the whitelist is asked, so the 401 does not stop the commands.
  EXPECT_TRUE(withCommands.claimed);
  EXPECT_EQ(withCommands.response->statusCode, 401);
  EXPECT_EQ(withCommands.bodyText(), rejection);
  // Removes the rejection already logged, so that the next comparison sees the second request
  // alone.
  sim->clearLog();
  // Without a request number: logged, nothing handed over, refused all the same.
  auto withoutNumber = sim->loading().load(exec(std::nullopt, echoBatch("D"), url));
  EXPECT_TRUE(withoutNumber.claimed);
  EXPECT_EQ(withoutNumber.response->statusCode, 401);
  // The missing number is logged first, because the whitelist is consulted only after the headers
  // have been handled.
  EXPECT_EQ(sim->logLines(), (std::vector<std::string>{"!veyra request missing rc header", rejection}));
  // A poke is answered here and never goes out, wherever it is addressed.
  auto poke = sim->loading().load(exec("3", std::nullopt, url));
  EXPECT_TRUE(poke.claimed);
  EXPECT_EQ(poke.response->statusCode, 200);
  sim->loop().drain();
  // "C" came with a number and ran once despite two asks; "D" had none and was never handed over.
  EXPECT_EQ(echo().calls, std::vector<std::string>{"C"});
  EXPECT_FALSE(reachedNetwork(url));
}

TEST_F(URLProtocolTest, PhotoLibraryUrlsAreAnsweredForAnySender) {
  // The length 10 is given because the data contains a zero byte, at which a plain C string would
  // end.
  app.file("pictures/one.png", std::string("\x89PNG\r\n\x1a\n\0\1", 10));
  sim->photos().addAsset("assets-library://asset/asset.PNG?id=1&ext=PNG", app.path() / "pictures/one.png", "image/png");

  // Sent without headers, so it names no container and is claimed all the same.
  auto found = sim->loading().load(request("assets-library://asset/asset.PNG?id=1&ext=PNG"));
  EXPECT_TRUE(found.claimed);
  EXPECT_EQ(found.response->statusCode, 200);
  EXPECT_EQ(found.response->headers, (platform::Headers{{"Content-Type", "image/png"}}));
  EXPECT_EQ(found.bodyText(), std::string("\x89PNG\r\n\x1a\n\0\1", 10));

  auto deleted = sim->loading().load(request("assets-library://asset/asset.PNG?id=9&ext=PNG", {{"vc", id()}}));
  EXPECT_TRUE(deleted.claimed);
  // An unknown asset id gives 404, while denied access below gives 401, so the page can tell the
  // two apart.
  EXPECT_EQ(deleted.response->statusCode, 404);
  EXPECT_TRUE(deleted.body.empty());

  sim->photos().setAccessDenied(true);
  auto denied = sim->loading().load(request("assets-library://asset/asset.PNG?id=1&ext=PNG"));
  EXPECT_EQ(denied.response->statusCode, 401);
  EXPECT_EQ(denied.response->headers, (platform::Headers{{"Content-Type", "text/plain"}}));
  // Unlike a whitelist refusal, which is also a 401, a denied photo has no rejection text.
  EXPECT_TRUE(denied.body.empty());
}

TEST_F(URLProtocolTest, FirstContainersWhitelistServesEveryContainerAndTheHandlerIsRegisteredOnce) {
  auto second = VYRViewController::create();
  // "*" would allow the URL below, so a claim can come only from the whitelist of the first
  // container.
  second->whitelist = std::make_shared<const VYRWhitelist>(std::vector<std::string>{"*"});
  second->viewDidLoad();
  sim->loop().drain();
  // The second registration adds its container but no second handler, which would have been asked
  // about each request as well.
  EXPECT_EQ(sim->loading().handlerCount(), 1u);
  auto response = sim->loading().load(request("https://refused.example/", {{"vc", std::to_string(second->identity())}}));
  EXPECT_TRUE(response.claimed) << "the second container's own whitelist is not consulted";

  // A destroyed container is unregistered: its requests are no longer the host's.
  std::string gone = std::to_string(second->identity());
  // Gives up the test's hold on the container. Its identity then names no sender, so the same URL
  // is no longer claimed.
  second.reset();
  EXPECT_FALSE(sim->loading().load(request("https://refused.example/", {{"vc", gone}})).claimed);
}

// A separate fixture, because each test here writes its own access rule before it starts the
// container.
class UnlimitedURLProtocolTest : public ContainerTest {};

TEST_F(UnlimitedURLProtocolTest, UnlimitedAccessRefusesNothing) {
  app.config(R"(<access origin="*"/>)");
  start();
  // Covers web and ftp schemes, one in capitals and one with a port, and gopher as a less usual
  // scheme.
  for (const char* url : {"https://anywhere.example/", "HTTP://x.example:8080/y", "ftp://files.example/z", "gopher://old/"}) {
    auto response = sim->loading().load(request(url, {{"vc", std::to_string(vc->identity())}}));
    EXPECT_FALSE(response.claimed) << url;
  }
}

TEST_F(UnlimitedURLProtocolTest, FilesStayConfinedUnderUnlimitedAccess) {
  app.config(R"(<access origin="*"/>)");
  start();
  auto response = sim->loading().load(request("file:///etc/hostname", {{"vc", std::to_string(vc->identity())}}));
  // The confinement is checked before the whitelist and does not look at its origins, so "*" opens
  // no file outside the app's folders.
  EXPECT_TRUE(response.claimed);
  EXPECT_EQ(response.bodyText(), "ERROR whitelist rejection: url='file:///etc/hostname'");
}

}  // namespace
}  // namespace vyr
