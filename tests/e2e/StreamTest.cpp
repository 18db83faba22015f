// Many commands at once: 10,000 calls whose results stream back arrive complete and in order;
// short and long results of one turn, which reach the page in one call with the long ones'
// arguments as texts of their own, arrive intact and in order.
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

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

}  // namespace
}  // namespace vyr::e2e
