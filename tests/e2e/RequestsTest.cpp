// The whitelist in the real engine: a refused origin gets the host's 401 and never reaches
// the network, an allowed one gets through; a navigation to a refused origin leaves the page
// where it was.
#include <algorithm>
#include <chrono>
#include <thread>

#include "base/Text.h"

#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/LoopbackServer.h"

namespace vyr::e2e {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The server is a member, so it is already listening when a test body begins, and each test has a
// server of its own with an empty list of paths.
class RequestStory : public HostStory {
 protected:
  // fetchText() stores its result from onloadend, which fires after a failure as well as after an
  // answer, so waiting for the variable ends either way. A request that fails without an answer
  // leaves status 0 and no text, which the tests see as "0 "; a refusal by the whitelist is a real
  // answer with status 401.
  void startWithServer() {
    // 127.0.0.1 is allowed; "localhost" names the same server but is not.
    writeApp(R"(<access origin="http://127.0.0.1/*" />)", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head>
      <body><p id="where">start page</p><script>
      window.fetchText = function (url, name) {
        var xhr = new XMLHttpRequest();
        xhr.open('GET', url);
        xhr.onloadend = function () { window[name] = xhr.status + ' ' + xhr.responseText; };
        xhr.send();
      };
      </script></body></html>)");
    start();
  }
  LoopbackServer server;
};

TEST_F(RequestStory, RefusedOriginGetsTheRejectionWhileAnAllowedOneGetsThrough) {
  startWithServer();
  std::string allowed = server.url("127.0.0.1", "/allowed");
  std::string refused = server.url("localhost", "/refused");
  eval("fetchText('" + allowed + "', 'allowedAnswer'); fetchText('" + refused + "', 'refusedAnswer'); 'sent'");
  ASSERT_TRUE(waitFor("window.allowedAnswer !== undefined && window.refusedAnswer !== undefined"));
  EXPECT_EQ(eval("window.allowedAnswer"), "200 served /allowed");
  EXPECT_EQ(eval("window.refusedAnswer"), "401 ERROR whitelist rejection: url='" + refused + "'");
  EXPECT_TRUE(contains(server.paths(), "/allowed"));
  // Both answers are in by now and the server records a path before it answers, so a missing path
  // means that the request did not arrive, not that it is still on its way.
  EXPECT_FALSE(contains(server.paths(), "/refused")) << "a refused request never reaches the network";
  EXPECT_TRUE(contains(logLines(), "ERROR whitelist rejection: url='" + refused + "'"));
}

// The engine sends some characters that URLs may not hold as they are; such a request is still
// decided, never let through unchecked.
TEST_F(RequestStory, UrlsWithCharactersTheEngineLeavesUnescapedAreStillChecked) {
  startWithServer();
  const char* paths[] = {"/pipe|x", "/q?a={b}", "/pct%zz", "/br[x]", "/caret^x", "/tick`x", "/plain"};
  std::string script;
  // The index names the variable: "/pipe|x" is answered in window.refused0 and "/plain" in
  // window.refused6. scriptStringLiteral does the quoting, since these paths hold characters that
  // plain concatenation should not have to account for.
  for (std::size_t i = 0; i < std::size(paths); ++i)
    script += "fetchText(" + scriptStringLiteral(server.url("localhost", paths[i])) + ", 'refused" + std::to_string(i) + "');";
  script += "fetchText(" + scriptStringLiteral(server.url("127.0.0.1", "/allowed|x")) + ", 'allowedAnswer'); 'sent'";
  eval(script);
  std::string all = "window.allowedAnswer !== undefined";
  for (std::size_t i = 0; i < std::size(paths); ++i) all += " && window.refused" + std::to_string(i) + " !== undefined";
  ASSERT_TRUE(waitFor(all));
  // Compared only up to the slash after the port, which leaves open how characters such as "|" or
  // "^" are written in the rest of the URL.
  std::string rejection = "401 ERROR whitelist rejection: url='http://localhost:" + std::to_string(server.port()) + "/";
  for (std::size_t i = 0; i < std::size(paths); ++i)
    EXPECT_TRUE(eval("window.refused" + std::to_string(i)).starts_with(rejection)) << paths[i] << ": " << eval("window.refused" + std::to_string(i));
  EXPECT_TRUE(eval("window.allowedAnswer").starts_with("200 served /allowed")) << eval("window.allowedAnswer");
  // Eight requests were sent, seven of them to "localhost". Counting the whole list also catches a
  // refused path that arrived in another spelling, which a search by name would miss.
  EXPECT_EQ(server.paths().size(), 1u) << "only the allowed request reaches the server";
}

// A handler that takes its time over one URL, as a stuck one would.
class StallingHandler : public platform::UrlProtocolHandler {
 public:
  // The delay sits in the question whether this handler wants the request, so it holds up the
  // verdict itself. The answer is false for each URL, which means the handler never claims a
  // request and startLoading has nothing to do.
  bool canInitWithRequest(const platform::UrlRequest& request) override {
    if (request.url.path() == "/stall") std::this_thread::sleep_for(std::chrono::seconds(6));
    return false;
  }
  void startLoading(const platform::UrlRequest&, std::shared_ptr<platform::UrlProtocolClient>) override {}
};

TEST_F(RequestStory, ARequestWithoutAVerdictInTimeIsRefusedAndTheNextOnesAreStillChecked) {
  startWithServer();
  platform->urlLoading().registerHandler(std::make_shared<StallingHandler>());
  std::string stalled = server.url("127.0.0.1", "/stall");
  eval("fetchText('" + stalled + "', 'stalledAnswer'); 'sent'");
  // 15 seconds leave room for the whole 6-second stall, and for the refusal, which is expected
  // before the stall is over.
  ASSERT_TRUE(waitFor("window.stalledAnswer !== undefined", 15));
  EXPECT_EQ(eval("window.stalledAnswer"), "0 ") << "refused: the page sees it fail";
  std::string allowed = server.url("127.0.0.1", "/after");
  std::string refused = server.url("localhost", "/after");
  eval("fetchText('" + allowed + "', 'allowedAnswer'); fetchText('" + refused + "', 'refusedAnswer'); 'sent'");
  ASSERT_TRUE(waitFor("window.allowedAnswer !== undefined && window.refusedAnswer !== undefined", 10));
  EXPECT_EQ(eval("window.allowedAnswer"), "200 served /after");
  EXPECT_EQ(eval("window.refusedAnswer"), "401 ERROR whitelist rejection: url='" + refused + "'");
  EXPECT_FALSE(contains(server.paths(), "/stall"));
  EXPECT_TRUE(waitUntil([&] {
    return contains(logLines(), "ERROR request refused, the host gave no verdict in time: url='" + stalled + "'");
  }));
}

TEST_F(RequestStory, AUrlTooLongToCheckIsRefusedAndTheNextOnesAreStillChecked) {
  startWithServer();
  std::string allowed = server.url("127.0.0.1", "/long?");
  // The 5 * 1024 * 1024 = 5,242,880 letters are produced inside the page, so the script handed to
  // eval() stays short and only the request's URL is huge.
  eval("fetchText('" + allowed + "' + 'a'.repeat(5 * 1024 * 1024), 'longAnswer'); 'sent'");
  ASSERT_TRUE(waitFor("window.longAnswer !== undefined", 15));
  EXPECT_EQ(eval("window.longAnswer"), "0 ");
  std::string refused = server.url("localhost", "/after");
  eval("fetchText('" + refused + "', 'refusedAnswer'); fetchText('" + server.url("127.0.0.1", "/after") + "', 'allowedAnswer'); 'sent'");
  ASSERT_TRUE(waitFor("window.allowedAnswer !== undefined && window.refusedAnswer !== undefined"));
  EXPECT_EQ(eval("window.refusedAnswer"), "401 ERROR whitelist rejection: url='" + refused + "'");
  EXPECT_EQ(eval("window.allowedAnswer"), "200 served /after");
  // Comparing the complete list shows in one step that neither the long request nor the refused
  // one arrived and that the allowed one came exactly once.
  EXPECT_EQ(server.paths(), std::vector<std::string>{"/after"});
}

// A WebSocket handshake is a request like any other: refused off the whitelist (the page's
// constructor throws, as for a blocked port), let through on it.
TEST_F(RequestStory, WebSocketHandshakesAreChecked) {
  startWithServer();
  // Gives the exception's name if the constructor throws, otherwise "opening", whether the object
  // is still an instance of the page's WebSocket, and its state. Read straight after construction
  // that state is 0, connecting, hence "opening true 0" for an allowed URL.
  auto open = [&](const std::string& url) {
    return eval("(function () { try { var s = new WebSocket('" + url +
                "'); return 'opening ' + (s instanceof WebSocket) + ' ' + s.readyState; } catch (e) { return e.name; } })()");
  };
  std::string port = std::to_string(server.port());
  // Each refused one from another road to the constructor.
  EXPECT_EQ(open("ws://localhost:" + port + "/socket-refused"), "SecurityError");
  // Gets the constructor from the prototype of an existing socket instead of the global name, so a
  // check placed only on the global would be passed by. The probe has to go to the allowed
  // address: if it were refused, its own SecurityError would look like the expected result.
  EXPECT_EQ(eval("(function () { try { new (Object.getPrototypeOf(new WebSocket('ws://127.0.0.1:" + port +
                 "/socket-probe')).constructor)('wss://localhost:" + port + "/socket-refused2'); return 'opened'; } catch (e) { return e.name; } })()"),
            "SecurityError");
  EXPECT_EQ(open("ws://127.0.0.1:" + port + "/socket-allowed"), "opening true 0");
  // Only the handshake's arrival is checked. The server answers 200 and not 101, so the socket
  // never gets to open.
  ASSERT_TRUE(waitUntil([&] { return contains(server.paths(), "/socket-allowed"); })) << "the allowed handshake reaches the server";
  EXPECT_FALSE(contains(server.paths(), "/socket-refused"));
  EXPECT_FALSE(contains(server.paths(), "/socket-refused2"));
  EXPECT_TRUE(contains(logLines(), "ERROR whitelist rejection: url='ws://localhost:" + port + "/socket-refused'"));
}

TEST_F(RequestStory, NavigationToARefusedOriginLeavesThePageWhereItWas) {
  startWithServer();
  std::string start = eval("location.href");
  std::string refused = server.url("localhost", "/elsewhere.html");
  eval("location.href = '" + refused + "'; 'asked'");
  // Then a navigation that is allowed, so that the story knows the first one was decided.
  std::string allowed = server.url("127.0.0.1", "/next.html");
  // The condition is never true, so this simply lets 0.3 seconds pass. Without it the two checks
  // below could succeed merely because the navigation had not begun yet.
  waitUntil([] { return false; }, 0.3);
  EXPECT_EQ(eval("location.href"), start);
  EXPECT_EQ(eval("document.getElementById('where').textContent"), "start page");
  eval("location.href = '" + allowed + "'; 'asked'");
  ASSERT_TRUE(waitFor("location.href === '" + allowed + "' && document.readyState === 'complete'"));
  EXPECT_TRUE(contains(server.paths(), "/next.html"));
  EXPECT_FALSE(contains(server.paths(), "/elsewhere.html"));
  EXPECT_TRUE(contains(logLines(), "ERROR whitelist rejection: url='" + refused + "'"));
}

}  // namespace
}  // namespace vyr::e2e

namespace vyr::e2e {
namespace {

// Without its web-process extension the host cannot check the page's requests: it says so at
// the first page, and the page still runs.
TEST_F(HostStory, MissingExtensionIsReportedAtTheFirstPage) {
  // The folder exists but is empty, so the lookup there finds no extension. The variable has to be
  // set before start(), and the warning is expected to name this very folder.
  std::filesystem::path empty = scratch() / "no-extension-here";
  std::filesystem::create_directories(empty);
  ::setenv("VYR_WEB_EXTENSION_DIR", empty.c_str(), 1);
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body></body></html>)");
  start();
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& line : logLines())
      if (line.rfind("WARNING: the web process extension did not answer (looked for it in " + empty.string() + ")", 0) == 0) return true;
    return false;
  }));
  ::unsetenv("VYR_WEB_EXTENSION_DIR");
}

}  // namespace
}  // namespace vyr::e2e
