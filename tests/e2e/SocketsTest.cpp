// WebSockets in the real engine, from every place a page can open one: the page, its frames
// (one whose scripts may not run included), and workers of every kind the engine runs. One to
// a refused origin never reaches the server and is logged as any refusal; one to an allowed
// origin opens.
#include <algorithm>

#include "base/Text.h"
#include "host/VYRViewController.h"
#include "platform/WebView.h"

#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/LoopbackServer.h"

namespace vyr::e2e {
namespace {

// Compares whole entries, so a path or log line must match from start to end; "/page" does not
// find "/page-allowed".
bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Opens a socket to the URL it is sent and answers how that went.
constexpr const char* kOpener =
    "onmessage = function (e) { try { var s = new WebSocket(e.data); s.onopen = function () { postMessage('open'); }; "
    "s.onerror = function () { postMessage('error'); }; } catch (x) { postMessage(x.name); } };";

class SocketStory : public HostStory {
 protected:
  void startWithServer() {
    // Each entry of openers takes a URL and a callback, and opens the socket from one kind of
    // place. note() keeps the first outcome for a key, so an error after an open does not
    // overwrite it. The worker openers share the text of kOpener, so they differ just in how the
    // worker is started.
    writeApp(R"(<access origin="http://127.0.0.1/*" />)", std::string(R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head>
      <body><script>
      var opener = )") + scriptStringLiteral(kOpener) + R"(;
      window.outcomes = {};
      function note(key) { return function (outcome) { if (!(key in outcomes)) outcomes[key] = outcome; }; }
      function direct(Socket, url, done) {
        try { var s = new Socket(url); s.onopen = function () { done('open'); }; s.onerror = function () { done('error'); }; }
        catch (x) { done(x.name); }
      }
      function viaWorker(worker, url, done) {
        worker.onmessage = function (e) { done(e.data); };
        worker.onerror = function (e) { done('worker failed: ' + e.message); };
        worker.postMessage(url);
      }
      function frame(setUp, then) {
        var f = document.createElement('iframe');
        setUp(f);
        f.onload = function () { then(f.contentWindow); };
        document.body.appendChild(f);
        return f;
      }
      var blobOf = function (text) { return URL.createObjectURL(new Blob([text])); };
      window.openers = {
        'page': function (url, done) { direct(WebSocket, url, done); },
        'blank-frame': function (url, done) { var f = document.createElement('iframe'); document.body.appendChild(f); direct(f.contentWindow.WebSocket, url, done); },
        'written-frame': function (url, done) {
          var f = document.createElement('iframe'); document.body.appendChild(f);
          var d = f.contentDocument; d.open(); d.write('<p>written</p>'); d.close();
          direct(f.contentWindow.WebSocket, url, done);
        },
        'file-frame': function (url, done) { frame(function (f) { f.src = 'frame.html'; }, function (w) { direct(w.WebSocket, url, done); }); },
        'frame-without-scripts': function (url, done) {
          frame(function (f) { f.sandbox = 'allow-same-origin'; f.src = 'frame.html'; }, function (w) { direct(w.WebSocket, url, done); });
        },
        'file-worker': function (url, done) { viaWorker(new Worker('opener.js'), url, done); },
        'module-worker': function (url, done) { viaWorker(new Worker('opener-module.js', { type: 'module' }), url, done); },
        'blob-worker': function (url, done) { viaWorker(new Worker(blobOf(opener)), url, done); },
        'data-worker': function (url, done) { viaWorker(new Worker('data:text/javascript,' + encodeURIComponent(opener)), url, done); },
        'nested-worker': function (url, done) {
          viaWorker(new Worker(blobOf('var inner = new Worker(URL.createObjectURL(new Blob([' + JSON.stringify(opener) + '])));' +
            'inner.onmessage = function (e) { postMessage(e.data); }; onmessage = function (e) { inner.postMessage(e.data); };')), url, done);
        }
      };
      </script></body></html>)");
    writeFile("www/frame.html", "<!DOCTYPE html><p>frame</p>");
    writeFile("www/opener.js", kOpener);
    // The module's socket is opened by a module it imports.
    writeFile("www/opener-module.js", "import './opener-imported.js';");
    // The same handler as in opener.js, with self. in front to set it explicitly on the worker's
    // global object from inside a module.
    writeFile("www/opener-imported.js", std::string("self.") + kOpener);
    start();
  }
  std::string socketUrl(const std::string& host, const std::string& path) const {
    return "ws://" + host + ":" + std::to_string(server.port()) + path;
  }
  // The test framework builds a new fixture for each test, so the list of paths starts empty and
  // holds the sockets of that test alone.
  LoopbackServer server;
};

TEST_F(SocketStory, EveryPlaceThatOpensASocketIsChecked) {
  startWithServer();
  struct Row {
    // Must be a key of the page's openers; it also becomes part of the outcome's key and of the
    // path the server sees.
    const char* place;
    // The guarded constructor throws; the engine's rules fail the socket. A frame whose
    // scripts may not run tells its page nothing: the server's view alone says.
    const char* refusedOutcome;
    // False leaves the place out of the number of outcomes waited for and of the checks on them,
    // so its null refusedOutcome is never read.
    bool pageHears = true;
  };
  // In a page or frame whose scripts may run, the guarded constructor throws and the page notes
  // the exception's name. In workers the engine's rules do the refusing, which arrives as an error
  // event.
  const Row rows[] = {{"page", "SecurityError"},          {"blank-frame", "SecurityError"},
                      {"written-frame", "SecurityError"}, {"file-frame", "SecurityError"},
                      {"frame-without-scripts", nullptr, false},
                      {"file-worker", "error"},           {"module-worker", "error"},
                      {"blob-worker", "error"},           {"data-worker", "error"},
                      {"nested-worker", "error"}};
  std::string script;
  std::size_t heard = 0;
  for (const auto& row : rows)
    for (const char* which : {"allowed", "refused"}) {
      // The same key names the outcome in the page, the path at the server and the URL in the log,
      // so the three can be matched. The row "page" gives page-allowed and page-refused.
      std::string key = std::string(row.place) + "-" + which;
      std::string url = socketUrl(std::string(which) == "allowed" ? "127.0.0.1" : "localhost", "/" + key);
      script += "openers[" + scriptStringLiteral(row.place) + "](" + scriptStringLiteral(url) + ", note(" + scriptStringLiteral(key) + "));";
      if (row.pageHears) ++heard;
    }
  eval(script + "'sent'");
  // Nine of the ten places report, each for two URLs, so this waits for 18 outcomes. Waiting for
  // more would time out, because the frame without scripts stays silent.
  ASSERT_TRUE(waitFor("Object.keys(outcomes).length === " + std::to_string(heard), 20)) << eval("JSON.stringify(outcomes)");
  // The outcomes alone do not show that the silent frame's allowed socket arrived, so the server
  // is polled until it has seen the allowed path of all ten places.
  ASSERT_TRUE(waitUntil([&] {
    auto seen = server.paths();
    return std::all_of(std::begin(rows), std::end(rows), [&](const Row& row) { return contains(seen, "/" + std::string(row.place) + "-allowed"); });
  }));
  auto seen = server.paths();
  for (const auto& row : rows) {
    std::string place = row.place;
    if (row.pageHears) {
      EXPECT_EQ(eval("outcomes['" + place + "-allowed']"), "open") << place;
      EXPECT_EQ(eval("outcomes['" + place + "-refused']"), row.refusedOutcome) << place;
    }
    EXPECT_FALSE(contains(seen, "/" + place + "-refused")) << place << ": a refused handshake never reaches the server";
    std::string refused = socketUrl("localhost", "/" + place + "-refused");
    // The log line may come later than the page's outcome, so each one gets up to two seconds.
    EXPECT_TRUE(waitUntil([&] { return contains(logLines(), "ERROR whitelist rejection: url='" + refused + "'"); }, 2)) << refused;
  }
}

// Shared and service workers run outside the page's rules: the engine offers neither.
TEST_F(SocketStory, WorkersOutsideThePagesRulesAreNotOffered) {
  startWithServer();
  // typeof gives "undefined" for a name that does not exist, where reading the name itself would
  // throw.
  EXPECT_EQ(eval("typeof SharedWorker"), "undefined");
  EXPECT_EQ(eval("String('serviceWorker' in navigator)"), "false");
}

// The guard reads the URL once, with the page's own functions put aside: what it lets through
// is what opens.
TEST_F(SocketStory, APageThatReplacesTheFunctionsTheGuardUsesStillOpensOnlyWhatIsAllowed) {
  startWithServer();
  std::string allowed = socketUrl("127.0.0.1", "/first-reading"), refused = socketUrl("localhost", "/second-reading");
  // Counts its readings: n is 0 at the first, which gives the allowed URL, and 1 at the second,
  // which gives the refused one. A guard that checked one reading and opened another would be led
  // past its own check.
  std::string twoFaced = "{ n: 0, toString: function () { return this.n++ ? " + scriptStringLiteral(refused) + " : " +
                         scriptStringLiteral(allowed) + "; } }";
  // The socket itself is asked for with the plain refused URL. If the guard used the page's URL or
  // String, it would see the allowed address first; SecurityError shows that it judged the real
  // one.
  eval("window.URL = function () { return " + twoFaced + "; }; window.String = function () { return " + twoFaced +
       "; }; direct(WebSocket, " + scriptStringLiteral(refused) + ", note('replaced')); 'sent'");
  ASSERT_TRUE(waitFor("outcomes.replaced !== undefined"));
  EXPECT_EQ(eval("outcomes.replaced"), "SecurityError");
  EXPECT_FALSE(contains(server.paths(), "/second-reading"));
}

// A handler whose allowed URLs the engine cannot take as rules: no WebSocket opens, not every one.
class UnreadableSocketRules : public platform::UrlProtocolHandler {
 public:
  // Takes no request, so pages and files load as before and the handler matters just for its
  // WebSocket rules.
  bool canInitWithRequest(const platform::UrlRequest&) override { return false; }
  void startLoading(const platform::UrlRequest&, std::shared_ptr<platform::UrlProtocolClient>) override {}
  // A non-empty list, so the handler does state what is allowed. The test depends on the engine
  // rejecting this pattern, with its choice between a and b; one that the engine accepts would
  // leave nothing to test.
  std::optional<std::vector<std::string>> webSocketUrlsAllowed() const override { return std::vector<std::string>{"^ws://(a|b)/"}; }
};

TEST_F(SocketStory, RulesTheEngineCannotTakeCloseEveryWebSocket) {
  startWithServer();
  platform->urlLoading().registerHandler(std::make_shared<UnreadableSocketRules>());
  // A mark on the window of the page now loaded. Loading again brings a new window without it,
  // which is how the wait below tells the new page from the old.
  eval("window.before = true; 'marked'");
  auto webView = delegate->viewController->webView;
  // The handler was registered while the page was already open, so the page is loaded again with
  // the new rules in force.
  webView->loadRequest(webView->currentRequest());
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& line : logLines())
      if (line.starts_with("ERROR WebSockets turned off: the web engine did not take the rules that check them")) return true;
    return false;
  }, 15));
  // The mark is gone, the new page's script has run and the document is complete; before that,
  // openers might be missing or still belong to the old page.
  ASSERT_TRUE(waitFor("window.before === undefined && window.outcomes !== undefined && document.readyState === 'complete'", 10));
  eval("openers.page(" + scriptStringLiteral(socketUrl("127.0.0.1", "/page-after")) + ", note('page'));" +
       "openers['file-worker'](" + scriptStringLiteral(socketUrl("127.0.0.1", "/worker-after")) + ", note('worker')); 'sent'");
  ASSERT_TRUE(waitFor("outcomes.page !== undefined && outcomes.worker !== undefined"));
  // Both URLs are on the host the app allows, and still fail. The page gets "error" and not
  // "SecurityError": the guard let the URL through and the engine stopped the socket.
  EXPECT_EQ(eval("outcomes.page + ' ' + outcomes.worker"), "error error");
  // The outcome says how the page saw it; the server's list shows that no handshake was made.
  EXPECT_FALSE(contains(server.paths(), "/page-after"));
  EXPECT_FALSE(contains(server.paths(), "/worker-after"));
}

}  // namespace
}  // namespace vyr::e2e
