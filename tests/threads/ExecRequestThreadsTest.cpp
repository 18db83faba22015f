// Exec requests decided on many loader threads at once, among refused requests, while the
// main thread runs what they hand over: every batch runs once, on the main thread, in the
// order each page thread sent it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/Json.h"
#include "host/testing/HostTestFixture.h"

namespace vyr {
namespace {

class ExecRequestThreadsTest : public testing::ContainerTest {};

TEST_F(ExecRequestThreadsTest, BatchesFromLoaderThreadsRunOnceOnTheMainThreadInSendingOrder) {
  constexpr int kSenders = 4;
  constexpr int kPerSender = 100;
  app.config(std::string(testing::kEchoFeature) + R"(<access origin="https://allowed.example/*"/>)");
  start();
  const std::string userAgent = vc->userAgent();
  std::vector<int> next(kSenders, 0);
  int offMain = 0, outOfOrder = 0, received = 0;
  page().onCallback = [&](const sim::PageCallback& cb) {
    if (!sim->loop().isMainThread()) ++offMain;
    const Array& pair = cb.message->asArray();
    auto sender = static_cast<std::size_t>(pair[0].asInt());
    auto seq = static_cast<int>(pair[1].asInt());
    if (seq != next[sender]) ++outOfOrder;
    next[sender] = seq + 1;
    ++received;
  };
  std::atomic<int> refusedClaims{0}, execClaims{0}, running{kSenders};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      for (int i = 0; i < kPerSender; ++i) {
        platform::UrlRequest exec;
        exec.url = *Url::parse("file:///!tandle_exec");
        exec.headers = {{"User-Agent", userAgent}, {"rc", std::to_string(i + 1)}};
        Array batch{Value(Array{Value("E" + std::to_string(s)), Value("Echo"), Value("echo"), Value(Array{Value(Array{Value(s), Value(i)})})})};
        exec.headers["cmds"] = *encodeJson(Value(batch));
        execClaims += sim->loading().load(exec, 2).claimed;
        platform::UrlRequest refused;
        refused.url = *Url::parse("https://refused.example/" + std::to_string(i));
        refused.headers = {{"User-Agent", userAgent}};
        refusedClaims += sim->loading().load(refused).claimed;
      }
      --running;
    });
  }
  while (running > 0) sim->loop().drain();
  for (auto& t : senders) t.join();
  sim->loop().drain();

  EXPECT_EQ(execClaims, 0);
  EXPECT_EQ(refusedClaims, kSenders * kPerSender);
  EXPECT_EQ(received, kSenders * kPerSender) << "each batch ran once, though asked about twice";
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(next, std::vector<int>(kSenders, kPerSender));
}

}  // namespace
}  // namespace vyr
