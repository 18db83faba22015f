/*
 * Pins down the text helpers with small literal inputs and their exact results. The inputs sit
 * mostly at the edges of each rule: empty or blank text, the limits of the integer range,
 * malformed UTF-8, and values that contain their own placeholder.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

namespace vyr {
namespace {

TEST(TextTest, PreferenceBooleans) {
  struct Row { const char* text; bool expected; };
  for (auto [text, expected] : std::initializer_list<Row>{
           {"YES", true}, {"yes", true}, {"true", true}, {"True", true}, {"1", true}, {"9x", true},
           {"  +007", true}, {"-1", true}, {"000", false}, {"0", false}, {"no", false}, {"false", false},
           {"", false}, {"  ", false}, {"N", false}, {"0.5", false}}) {
    EXPECT_EQ(textBoolValue(text), expected) << text;
  }
}

TEST(TextTest, LeadingNumbers) {
  EXPECT_DOUBLE_EQ(textDoubleValue("12.5px"), 12.5);
  EXPECT_DOUBLE_EQ(textDoubleValue("  -3"), -3);
  EXPECT_DOUBLE_EQ(textDoubleValue(".5"), 0.5);
  EXPECT_DOUBLE_EQ(textDoubleValue("abc"), 0);
  // The zero comes from the refusal of hexadecimal, as the value 16 would show otherwise.
  EXPECT_DOUBLE_EQ(textDoubleValue("0x10"), 0);
  EXPECT_DOUBLE_EQ(textDoubleValue("inf"), 0);
  EXPECT_EQ(textLongLongValue(" 42)"), 42);
  // The lowest value must come out exactly and not by saturating one digit early; the next line
  // goes past the upper end.
  EXPECT_EQ(textLongLongValue("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(textLongLongValue("99999999999999999999"), INT64_MAX);
  EXPECT_EQ(textLongLongValue("x1"), 0);
}

TEST(TextTest, LowerCasesAllOfUnicode) {
  EXPECT_EQ(toLower("BackupWebStorage"), "backupwebstorage");
  // The last sigma takes its word-final form, which a conversion of single characters would miss.
  EXPECT_EQ(toLower("ÄÖÜ ΣΑΣ"), "äöü σας");
}

TEST(TextTest, Utf8Validation) {
  EXPECT_TRUE(isValidUtf8("plain ä €"));
  EXPECT_FALSE(isValidUtf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(isValidUtf8("\xE2\x82"));          // truncated
  EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(TextTest, ScriptLiteralStaysOneLiteral) {
  EXPECT_EQ(scriptStringLiteral("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(scriptStringLiteral("l1\nl2\r"), R"("l1\nl2\r")");
  EXPECT_EQ(scriptStringLiteral("x\xE2\x80\xA8y\xE2\x80\xA9"), R"("x\u2028y\u2029")");
  EXPECT_EQ(scriptStringLiteral("</script>"), R"("\x3c/script>")");
  // The length is given because a NUL would otherwise end the literal at once.
  EXPECT_EQ(scriptStringLiteral(std::string_view("\0\x1f", 2)), R"("\x00\x1f")");
}

TEST(TextTest, PlaceholdersAreFilledOnceEach) {
  // Both occurrences of the first placeholder are filled, although another stands between them.
  EXPECT_EQ(fillPlaceholders("@A@-@B@-@A@", {{"@A@", "x"}, {"@B@", "y"}}), "x-y-x");
  // A value holding its own placeholder is not filled again (no endless loop).
  EXPECT_EQ(fillPlaceholders("@A@@A@", {{"@A@", "<@A@>"}}), "<@A@><@A@>");
  EXPECT_EQ(fillPlaceholders("none here", {{"@A@", "x"}}), "none here");
}

}  // namespace
}  // namespace vyr
