// Many commands at once: 10,000 calls whose results stream back arrive complete and in order.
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

}  // namespace
}  // namespace vyr::e2e
