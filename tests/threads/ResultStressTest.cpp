// Results sent for one callback from many background threads reach the page once each, on the
// main thread, in the order each thread sent them.
#include <gtest/gtest.h>

#include <thread>

#include "host/testing/HostTestFixture.h"

namespace vyr {
namespace {

// Eight sender threads share one command delegate and push numbered results at the same callback
// id, while the page's hook checks each arrival against the number it next expects from that
// thread. How the threads interleave is left open. The totals are compared only after the senders
// are joined and the loop is drained.
class ResultStressTest : public testing::ContainerTest {};

TEST_F(ResultStressTest, EveryResultArrivesOnceInPerThreadOrder) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 10000;
  app.config(testing::kEchoFeature);
  start();
  std::vector<int> next(kThreads, 0);
  int offMain = 0, outOfOrder = 0;
  page().onCallback = [&](const sim::PageCallback& cb) {
    if (!sim->loop().isMainThread()) ++offMain;
    const Array& pair = cb.message->asArray();
    auto thread = pair[0].asInt(), seq = pair[1].asInt();
    if (seq != next[static_cast<std::size_t>(thread)]) ++outOfOrder;
    // Resuming from the number that arrived counts a single gap once: after 0, 1, 3 the next
    // expected is 4.
    next[static_cast<std::size_t>(thread)] = static_cast<int>(seq) + 1;
  };
  auto delegate = vc->commandDelegate();
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t)
    senders.emplace_back([delegate, t] {
      for (int i = 0; i < kPerThread; ++i) {
        auto result = VYRPluginResult::messageAsArray(VYRCommandStatus::Ok, Array{Value(t), Value(i)});
        result->setKeepCallbackAsBool(true);
        delegate->sendPluginResult(*result, "stream");
      }
    });
  // Joining first means every result has been sent before the drain starts.
  for (auto& s : senders) s.join();
  sim->loop().drain();
  EXPECT_EQ(page().callbacks().size(), static_cast<std::size_t>(kThreads * kPerThread));
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(outOfOrder, 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[static_cast<std::size_t>(t)], kPerThread);
}

}  // namespace
}  // namespace vyr
