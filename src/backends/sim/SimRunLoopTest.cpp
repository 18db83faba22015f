/*
 * Checks the order in which the simulated loop runs posted, delayed and background work. Each test
 * builds its own clock, worker pool and loop, then drives the loop from the test thread.
 */
#include "backends/sim/SimRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace vyr::sim {
namespace {

struct Loop {
  SimClock clock;
  platform::WorkerPool background{3};
  SimRunLoop loop{clock, background};
};

TEST(SimRunLoopTest, PostedTasksRunInOrderIncludingThoseTheyPost) {
  Loop l;
  std::vector<int> order;
  l.loop.post([&] {
    order.push_back(1);
    l.loop.post([&] { order.push_back(3); });
  });
  l.loop.post([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(l.loop.runPending(), 3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SimRunLoopTest, DelayedTasksRunWhenVirtualTimeComesInTimeOrder) {
  Loop l;
  std::vector<std::string> order;
  double start = l.clock.now();
  // The difference is about 0.05, printed as 0.050000; the first four characters give 0.05.
  l.loop.postAfter(0.05, [&] { order.push_back("b@" + std::to_string(l.clock.now() - start).substr(0, 4)); });
  l.loop.postAfter(0.01, [&] {
    order.push_back("a");
    l.loop.postAfter(0.01, [&] { order.push_back("a2"); });
  });
  // Stops between a at 0.01 and a2, which a adds for 0.02. The next advance reaches a2 and then b
  // at 0.05.
  l.loop.advance(0.015);
  EXPECT_EQ(order, (std::vector<std::string>{"a"}));
  l.loop.advance(1);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a2", "b@0.05"}));
  // Near the clock's large start value doubles are roughly 1e-7 apart, hence the tolerance.
  EXPECT_NEAR(l.clock.now() - start, 1.015, 1e-6);
}

TEST(SimRunLoopTest, DrainWaitsForBackgroundWorkAndRunsWhatItPosts) {
  Loop l;
  std::atomic<int> onMain{0};
  for (int i = 0; i < 50; ++i)
    l.background.submit([&] {
      EXPECT_FALSE(l.loop.isMainThread());
      l.loop.post([&] {
        EXPECT_TRUE(l.loop.isMainThread());
        ++onMain;
      });
    });
  l.loop.drain();
  EXPECT_EQ(onMain.load(), 50);
}

}  // namespace
}  // namespace vyr::sim
