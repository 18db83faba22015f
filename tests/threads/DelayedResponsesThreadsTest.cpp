// Results sent from a background thread while the main thread flushes a navigation's batch:
// the worker never reads the main thread's flush state, and every result still arrives.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/testing/HostTestFixture.h"
#include "host/VYRCommandDelegateImpl.h"

namespace vyr {
namespace {

class DelayedResponsesThreadsTest : public testing::ContainerTest {};

TEST_F(DelayedResponsesThreadsTest, ResultsFromAWorkerDuringFlushesAllArrive) {
  constexpr int kResults = 2000;
  app.config(testing::kEchoFeature);
  start();
  auto delegate = std::dynamic_pointer_cast<VYRCommandDelegateImpl>(vc->commandDelegate());
  ASSERT_TRUE(delegate);
  std::atomic<bool> sent{false};
  std::thread sender([delegate, &sent] {
    for (int i = 0; i < kResults; ++i) {
      auto result = VYRPluginResult::messageAsInt(VYRCommandStatus::Ok, i);
      result->setKeepCallbackAsBool(true);
      delegate->sendPluginResult(*result, "stream");
    }
    sent = true;
  });
  while (!sent) delegate->flushCommandQueueWithDelayedJs();
  sender.join();
  sim->loop().drain();
  EXPECT_EQ(page().callbacks().size(), static_cast<std::size_t>(kResults));
}

}  // namespace
}  // namespace vyr
