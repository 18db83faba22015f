/*
 * Runs format over the supported conversions and over its edge cases: absent texts, missing
 * arguments, an unknown conversion and a lone percent sign at the end.
 */
#include "base/Format.h"

#include <gtest/gtest.h>

#include <optional>

namespace vyr {
namespace {

TEST(FormatTest, TheSystemsFormats) {
  std::optional<std::string> none;
  EXPECT_EQ(format("[VYRTimer][%@] %fms", {"Start", 1.5}), "[VYRTimer][Start] 1.500000ms");
  // The lowest 64-bit value is written as a subtraction because 9223372036854775808 does not fit a
  // long long literal.
  EXPECT_EQ(format("%@ (%lld)", {"UA", -9223372036854775807LL - 1}), "UA (-9223372036854775808)");
  EXPECT_EQ(format("Got token %ld, expected %ld", {3L, 0L}), "Got token 3, expected 0");
  // 48879 is 0xBEEF, padded with zeros to eight digits.
  EXPECT_EQ(format("%03d|%04x|%08x|%02x|%lu", {7, 255, 48879, 10, 42UL}), "007|00ff|0000beef|0a|42");
  EXPECT_EQ(format("%d.%d.%d", {3, 9, 2}), "3.9.2");
  EXPECT_EQ(format("%@ and %@", {none, nullptr}), "(null) and (null)");
  EXPECT_EQ(format("100%% of %@", {"it"}), "100% of it");
  EXPECT_EQ(format("missing %@ and %d", {}), "missing (null) and 0") << "absent arguments format as empty values";
  EXPECT_EQ(format("odd %y stays", {1}), "odd %y stays");
  EXPECT_EQ(format("trailing %", {}), "trailing %");
}

}  // namespace
}  // namespace vyr
