// Numbers are written and read alike under a locale with a decimal comma.
#include <gtest/gtest.h>

#include "base/Format.h"
#include "base/Text.h"
#include "base/testing/DecimalCommaLocale.h"

namespace vyr {
namespace {

TEST(NumbersUnderADecimalCommaLocale, AreWrittenAndReadWithAPoint) {
  testing::DecimalCommaLocale german;
  // Without the locale the checks below would run under a decimal point and prove nothing, so the
  // test ends here.
  ASSERT_TRUE(german.active()) << "the de_DE locale could not be made (localedef and the locales package)";
  struct Written {
    const char* format;
    double value;
    const char* expected;
  };
  // 1234.5 must also come out without a thousands separator.
  for (const auto& c : {Written{"[VYRTimer][x] %fms", 0.0329, "[VYRTimer][x] 0.032900ms"}, Written{"%.2f", 1234.5, "1234.50"},
                        Written{"%g", 0.25, "0.25"}, Written{"%e", 1.5, "1.500000e+00"}, Written{"%@", 2.5, "2.5"}})
    EXPECT_EQ(format(c.format, {c.value}), c.expected) << c.format;
  struct Read {
    const char* text;
    double expected;
  };
  // Reading skips leading space and stops at the first character that cannot continue the number.
  // "12,5" therefore gives 12, although the comma is the decimal sign of the active locale.
  for (const auto& c : {Read{"12.5", 12.5}, Read{" -0.75px", -0.75}, Read{"12,5", 12}, Read{".5", 0.5}})
    EXPECT_EQ(textDoubleValue(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace vyr
