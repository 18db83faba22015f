/*
 * Checks that a failure passes through nested functions of different Expected types with its
 * reason intact, and that asking it for a value aborts.
 */
#include "base/Expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vyr {
namespace {

// A unique_ptr cannot be copied, so this compiles only while Expected and its macros move the
// value.
Expected<std::unique_ptr<int>> number(int n) {
  if (n < 0) return fail("negative: " + std::to_string(n));
  return std::make_unique<int>(n);
}

// Adds the numbers up, stopping at the first that fails; `seen` records every step taken.
Expected<int> sum(const std::vector<int>& numbers, std::vector<int>& seen) {
  int total = 0;
  for (int n : numbers) {
    seen.push_back(n);
    VYR_TRY_ASSIGN(std::unique_ptr<int> value, number(n));
    total += *value;
  }
  return total;
}

Expected<void> check(const std::vector<int>& numbers, std::vector<int>& seen) {
  // The sum is dropped; a failure crosses from Expected<int> to Expected<void> as a plain Failure.
  VYR_TRY(sum(numbers, seen));
  return {};
}

TEST(ExpectedTest, EarlyReturnsStopAtTheFirstFailureAndHandOnItsReason) {
  std::vector<int> seen;
  auto total = sum({1, 2, 3}, seen);
  ASSERT_TRUE(total) << total.error();
  EXPECT_EQ(*total, 6);
  EXPECT_EQ(total.error(), "");

  seen.clear();
  auto failed = check({4, -5, 6}, seen);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "negative: -5");
  EXPECT_EQ(seen, (std::vector<int>{4, -5})) << "nothing after the failure runs";

  EXPECT_TRUE(check({}, seen));
}

TEST(ExpectedTest, AskingAFailureForItsValueEndsTheProgram) {
  // The statement runs in a child process, so the abort does not end the test run.
  EXPECT_DEATH({ (void)*number(-1).value(); }, "");
}

}  // namespace
}  // namespace vyr
