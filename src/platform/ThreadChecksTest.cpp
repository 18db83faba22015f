/*
 * Checks that both thread assertions pass on the right thread and abort with their rule's text on
 * the wrong one.
 */
#include "platform/ThreadChecks.h"

#include <gtest/gtest.h>

#include <thread>

namespace vyr::platform {
namespace {

void onAnotherThread(void (*step)()) { std::thread(step).join(); }

TEST(ThreadChecksDeathTest, EachAssertionStopsTheThreadThatBreaksIt) {
#ifdef NDEBUG
  GTEST_SKIP() << "the checks are compiled out of release builds";
#endif
  // Without a marked main thread both assertions would pass and nothing would die.
  markMainThread();
  assertMainThread();
  onAnotherThread([] { assertBackgroundThread(); });
  EXPECT_DEATH(onAnotherThread([] { assertMainThread(); }), "main thread only");
  EXPECT_DEATH(assertBackgroundThread(), "background only");
}

}  // namespace
}  // namespace vyr::platform
