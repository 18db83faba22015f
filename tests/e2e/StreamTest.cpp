// Many commands at once: 10,000 calls whose results stream back arrive complete and in order;
// short and long results of one turn, which reach the page in one call with the long ones'
// arguments as texts of their own, arrive intact and in order; a stream's results, the first
// answering the page's message and the later ones evaluated, arrive in order.
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Platform.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// "count" answers with 1 at once, 2 on the next turn of the loop and 3 on the one after; the
// callback is kept until the last.
class CountingService : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "CountingService"; }
  const ActionTable& actions() const override {
    static const ActionTable table = makeActions<CountingService>({{"count", &CountingService::count}});
    return table;
  }
  void count(const VYRInvokedUrlCommand& command) { answer(commandDelegate(), command.callbackId(), 1); }

 private:
  static void answer(const std::shared_ptr<VYRCommandDelegate>& delegate, const std::optional<std::string>& callbackId, int n) {
    if (!delegate) return;
    auto result = VYRPluginResult::initWithStatus(VYRCommandStatus::Ok, Value(n));
    result->setKeepCallbackAsBool(n < 3);
    delegate->sendPluginResult(*result, callbackId);
    if (n == 3) return;
    std::weak_ptr<VYRCommandDelegate> later = delegate;
    platform::current().runLoop().post([later, callbackId, n] { answer(later.lock(), callbackId, n + 1); });
  }
};

TEST_F(HostStory, TenThousandResultsArriveCompleteAndInOrder) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    window.received = [];
    window.failures = 0;
    window.sendAll = function (count) {
      for (var i = 0; i < count; i++)
        veyra.exec(function (n) { window.received.push(n); }, function () { window.failures++; }, 'Echo', 'echo', [i]);
    };
    window.inOrder = function () {
      for (var i = 0; i < window.received.length; i++) if (window.received[i] !== i) return false;
      return true;
    };
  </script></body></html>)");
  start();
  eval("sendAll(10000); 'sent'");
  ASSERT_TRUE(waitFor("window.received.length + window.failures >= 10000", 20)) << eval("window.received.length");
  EXPECT_EQ(eval("window.received.length"), "10000");
  EXPECT_EQ(eval("window.failures"), "0");
  EXPECT_EQ(eval("inOrder()"), "true");
}

TEST_F(HostStory, ShortAndLongResultsOfOneTurnArriveIntactAndInOrder) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    // Around the length where arguments start to travel as a text of their own, with
    // characters that need escaping on the way.
    var lengths = [16, 8180, 8200, 70000, 3];
    var piece = 'a\u00e9"\\\u2028\u{1F600}/';
    window.sent = [];
    window.received = [];
    window.failures = 0;
    for (var i = 0; i < 60; i++) window.sent.push(i + ':' + piece.repeat(lengths[i % lengths.length] / piece.length + 1));
    window.sendAll = function () {
      window.sent.forEach(function (text) {
        veyra.exec(function (r) { window.received.push(r); }, function () { window.failures++; }, 'Echo', 'echo', [text]);
      });
    };
    window.intact = function () {
      if (window.received.length !== window.sent.length) return 'count ' + window.received.length;
      for (var i = 0; i < window.sent.length; i++) if (window.received[i] !== window.sent[i]) return 'differs at ' + i;
      return 'intact';
    };
  </script></body></html>)");
  start();
  eval("sendAll(); 'sent'");
  ASSERT_TRUE(waitFor("window.received.length + window.failures >= window.sent.length", 20)) << eval("window.received.length");
  EXPECT_EQ(eval("window.failures"), "0");
  EXPECT_EQ(eval("intact()"), "intact");
}

TEST_F(HostStory, AStreamsResultsArriveInOrderWhetherTheyAnswerTheMessageOrAreEvaluated) {
  VYRServiceRegistry::shared().add<CountingService>("CountingService");
  writeApp(R"(<feature name="Counting"><param name="ios-package" value="CountingService" /></feature>)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    window.streams = [];
    window.count = function (streams) {
      for (var i = 0; i < streams; i++) {
        let seen = [];  // one per stream, each callback its own
        window.streams.push(seen);
        veyra.exec(function (n) { seen.push(n); }, function () { seen.push('failed'); }, 'Counting', 'count', []);
      }
    };
    window.ended = function () { return window.streams.every(function (s) { return s.length >= 3; }); };
    window.wrong = function () {
      return window.streams.map(function (s) { return s.join(','); }).filter(function (s) { return s !== '1,2,3'; });
    };
  </script></body></html>)");
  start();
  // One stream alone, then many whose first results answer one message together.
  for (int streams : {1, 300}) {
    SCOPED_TRACE(streams);
    eval("window.streams = []; count(" + std::to_string(streams) + "); 'sent'");
    ASSERT_TRUE(waitFor("ended()", 20)) << eval("JSON.stringify(wrong())");
    EXPECT_EQ(eval("JSON.stringify(wrong())"), "[]");
  }
}

}  // namespace
}  // namespace vyr::e2e
