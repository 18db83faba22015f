/*
 * Pins down the JSON reader and writer from the outside: number kinds, key order, escapes, UTF-8
 * handling, the depth limit and the parser's memory. Most tests are tables of rows that pass
 * through the small helpers at the top, which record a failure and still return something
 * comparable, so one bad row does not hide the rest. The reader keeps one parser per thread, so
 * tests run on the same thread share it; those on buffers and depth therefore parse a large text
 * first and then look at what the next parse finds.
 */
#include "base/Json.h"

#include "base/testing/ValueTestPrinter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace vyr {
namespace {

// A failed parse is recorded without ending the test, and the text "parse failed" comes back
// because asking a failed Expected for its value would abort the whole program.
Value parsed(std::string_view text) {
  auto value = parseJson(text);
  EXPECT_TRUE(value) << text << ": " << value.error();
  return value.value_or(Value("parse failed"));
}

// Should the text parse after all, error() is empty, so the caller's comparison with a reason
// fails as well.
std::string parseError(std::string_view text) {
  auto value = parseJson(text);
  EXPECT_FALSE(value) << text;
  return value.error();
}

std::string compact(const Value& value) {
  auto text = encodeJson(value, JsonLayout::Compact);
  EXPECT_TRUE(text) << text.error();
  return text.value_or("encode failed");
}

// Counts arrays, not brackets: nested(2) is "[[]]", whose innermost array is empty.
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// The rows sit on the borders between kinds. 9223372036854775807 is the last Integer; one more
// still fits in 64 unsigned bits and becomes a Real directly, while 18446744073709551616 (2 to the
// 64th) fits in neither and is read only after ".0" is appended.
TEST(JsonTest, NumbersKeepTheirKind) {
  struct Row { const char* text; Value expected; };
  for (const auto& [text, expected] : std::initializer_list<Row>{
           {"[0]", Value(0)},
           {"[-0]", Value(0)},
           {"[9223372036854775807]", Value(9223372036854775807LL)},
           {"[-9223372036854775808]", Value(static_cast<long long>(INT64_MIN))},
           {"[9223372036854775808]", Value(9223372036854775808.0)},
           {"[18446744073709551616]", Value(18446744073709551616.0)},
           {"[100000000000000000000]", Value(1e20)},
           {"[-123456789012345678901234567890]", Value(-1.2345678901234568e29)},
           {"[1.0]", Value(1.0)},
           {"[2.5e-3]", Value(0.0025)},
           {"[1E2]", Value(100.0)},
           {"[true]", Value(true)},
           {"[false]", Value(false)},
           {"[null]", Value()},
       }) {
    Value value = parsed(text);
    ASSERT_TRUE(value.isArray()) << text;
    ASSERT_EQ(value.asArray().size(), 1u) << text;
    // The kind is checked apart from the value, so the row does not depend on how == treats an
    // Integer and a Real of the same amount.
    EXPECT_EQ(value.asArray()[0].kind(), expected.kind()) << text;
    EXPECT_EQ(value.asArray()[0], expected) << text;
  }
}

TEST(JsonTest, HugeIntegersInsideStringsAndFloatsStayAsWritten) {
  // Only "n" may be widened. The digits of "s" are in a string, those of "f" follow a point, and
  // "e" has an exponent that already makes it floating point.
  Value value = parsed(R"({"s":"12345678901234567890123","f":1.12345678901234567890123,"e":12345678901234567890123e-3,"n":12345678901234567890123})");
  EXPECT_EQ(*value.get("s"), Value("12345678901234567890123"));
  EXPECT_DOUBLE_EQ(value.get("f")->asDouble(), 1.1234567890123457);
  EXPECT_DOUBLE_EQ(value.get("e")->asDouble(), 1.2345678901234568e19);
  EXPECT_DOUBLE_EQ(value.get("n")->asDouble(), 1.2345678901234568e22);
}

TEST(JsonTest, MapsKeepOrderAndTheLastOfRepeatedKeys) {
  // Three members stay under the limit of 16, so this object is built by linear look-up; the
  // second "b" overwrites the value in the first one's place.
  Value small = parsed(R"({"b":1,"a":2,"b":3})");
  ASSERT_EQ(small.asObject().size(), 2u);
  EXPECT_EQ(compact(small), R"({"b":3,"a":2})");

  // Large enough to take the hashed path.
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Makes 102 members with 100 distinct keys. The repeated "k7" must land in slot 7, leaving both
  // the size and the order unchanged.
  text += R"("k7":"last","k99":null})";
  Value large = parsed(text);
  ASSERT_EQ(large.asObject().size(), 100u);
  EXPECT_EQ(*large.get("k7"), Value("last"));
  EXPECT_EQ(*large.get("k99"), Value());
  EXPECT_EQ(large.asObject().begin()->first, "k0");
  EXPECT_EQ((large.asObject().begin() + 7)->first, "k7");
}

TEST(JsonTest, StringsAreUnescaped) {
  Value value = parsed(R"(["a\"b\\c\/d\n\u00e9\ud83d\ude00\u0000"])");
  // The explicit length keeps the final NUL: 8 single bytes, 2 for U+00E9, 4 for the surrogate
  // pair's character and 1 for the NUL make 15.
  EXPECT_EQ(value.asArray()[0], Value(std::string("a\"b\\c/d\n\xC3\xA9\xF0\x9F\x98\x80\0", 15)));
}

TEST(JsonTest, HalvesOfSurrogatePairsReadAsReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Row { std::string text; std::string value; };
  for (const auto& [text, value] : std::initializer_list<Row>{
           {R"(["\ud800"])", fffd},
           {R"(["a\uDC00b"])", "a" + fffd + "b"},
           {R"(["\ud800\ud800\udc00"])", fffd + "\xF0\x90\x80\x80"},
           {R"(["\ud83d\ude00\udbff"])", "\xF0\x9F\x98\x80" + fffd},
           {R"(["\\ud800"])", "\\ud800"},  // an escaped backslash, then plain text
           {R"(["\"\ud800", 1e20])", "\"" + fffd},  // mended along with a huge integer
       }) {
    auto parsedValue = parseJson(text);
    // Must stop the test on failure, since the next line's -> on a failed Expected aborts the
    // program.
    ASSERT_TRUE(parsedValue && parsedValue->isArray()) << text;
    EXPECT_EQ(parsedValue->asArray()[0], Value(value)) << text;
  }
}

TEST(JsonTest, ALargeDocumentsBuffersAreLetGoOnceRead) {
  // 4 MiB is past the 1 MiB a thread retains, so the parser is replaced after this read. The 64
  // KiB text that follows shows that the new one grows and keeps its buffers.
  std::string big = "[\"" + std::string(4u << 20, 'x') + "\"]";
  ASSERT_TRUE(parseJson(big));
  EXPECT_LE(jsonReaderCapacity(), std::size_t{1} << 20);
  std::string small = "[\"" + std::string(64u << 10, 'x') + "\"]";
  ASSERT_TRUE(parseJson(small));
  EXPECT_GE(jsonReaderCapacity(), small.size()) << "small documents keep theirs";
}

TEST(JsonTest, BareTopLevelValues) {
  EXPECT_EQ(parsed("\"x\""), Value("x"));
  EXPECT_EQ(parsed(" 5 "), Value(5));
  EXPECT_EQ(parsed("null"), Value());
}

TEST(JsonTest, RejectsInvalidTextWithAClearReason) {
  struct Row { std::string text; std::string reason; };
  // The bytes ED A0 80 encode half a surrogate pair directly and are refused as UTF-8; only the
  // escaped form is mended. 1e400 is no integer, so widening finds nothing to change and the first
  // error stands.
  for (const auto& [text, reason] : std::initializer_list<Row>{
           {"[\"a\xFF\"]", "the text is not valid UTF-8"},
           {"[\"\xED\xA0\x80\"]", "the text is not valid UTF-8"},
           {"[\"\xC0\xAF\"]", "the text is not valid UTF-8"},
           {nested(513), "the JSON text nests deeper than 512 levels"},
           {nested(100000), "the JSON text nests deeper than 512 levels"},
           {"", "the text holds no JSON value"},
           {"  \n", "the text holds no JSON value"},
           {"[1e400]", "invalid JSON: a number is malformed or out of range"},
           {"[012]", "invalid JSON: a number is malformed or out of range"},
       }) {
    EXPECT_EQ(parseError(text), reason) << text;
  }
  for (const char* text : {"[1,]", "[1] x", "{\"a\" 1}", "[tru]", "[1,2", "{\"a\":1}}", "[\"\\ud800\" 1]", "[\"\x01\"]",
                           "[NaN]", "[+1]", "[1.]", "[-]", "\xEF\xBB\xBF[1]", "[123456789012345678901234567890 1]"}) {
    // Only the start is compared, because the rest may be simdjson's own wording. The rows with a
    // lone surrogate or a huge integer also lack a comma, so they stay invalid even once mended.
    EXPECT_EQ(parseError(text).rfind("invalid JSON: ", 0), 0u) << text;
  }
}

TEST(JsonTest, NestingUpToTheLimitIsAccepted) {
  Value value = parsed(nested(512));
  // Starts at 1 for the outermost array, which the loop does not count; it ends at the empty
  // innermost one.
  int depth = 1;
  for (const Value* v = &value; !v->asArray().empty(); v = &v->asArray()[0]) ++depth;
  EXPECT_EQ(depth, 512);
  EXPECT_EQ(compact(value), nested(512));
}

TEST(JsonTest, DepthLimitHoldsAfterTheParserGrowsAndIsReplaced) {
  // With its quotes and brackets even the first text is 4 bytes over the retained 1 MiB, so both
  // sizes make the parser be replaced, and the new one must be given the depth limit again.
  for (std::size_t size : {std::size_t{1} << 20, std::size_t{17} << 20}) {
    std::string big = "[\"" + std::string(size, 'x') + "\"]";
    ASSERT_TRUE(parseJson(big));
    EXPECT_EQ(parseError(nested(513)), "the JSON text nests deeper than 512 levels") << size;
    EXPECT_TRUE(parseJson(nested(512))) << size;
  }
}

TEST(JsonTest, ParsesOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // The thread number is captured by value because the loop goes on changing it; the counter can
  // be captured by reference because the threads are joined before it is read or destroyed.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 300; ++i) {
        std::string text = "{\"t\":" + std::to_string(t) + ",\"i\":[" + std::to_string(i) + "]}";
        auto value = parseJson(text);
        // The order matters: a failed parse is counted before its value could be asked for.
        if (!value || *value != Value(Object{{"t", t}, {"i", Array{i}}})) ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(JsonTest, EncodesScalarsAndEscapes) {
  struct Row { Value value; std::string expected; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Shortest form drops the kind: the Real 5.0 is written "5", which would read back as an
  // Integer. DEL and U+202A are neighbours of characters that are escaped, but stay as they are.
  for (const auto& [value, expected] : std::initializer_list<Row>{
           {Value(), "null"},
           {Value(true), "true"},
           {Value(false), "false"},
           {Value(-42), "-42"},
           {Value(static_cast<long long>(INT64_MIN)), "-9223372036854775808"},
           {Value(0.1), "0.1"},
           {Value(1.0 / 3), "0.3333333333333333"},
           {Value(5.0), "5"},
           {Value(1e21), "1e+21"},
           {Value(-0.0), "-0"},
           {Value(nan), "null"},
           {Value(inf), "null"},
           {Value(-inf), "null"},
           {Value("q\"b\\s/"), R"("q\"b\\s/")"},
           {Value("\b\f\n\r\t\x01\x1f\x7f"), "\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\""},
           {Value(std::string("nul\0", 4)), R"("nul\u0000")"},
           {Value("\xE2\x80\xA8 \xE2\x80\xA9 \xE2\x80\xAA"), "\"\\u2028 \\u2029 \xE2\x80\xAA\""},
           {Value("\xC3\xA9\xF0\x9F\x98\x80"), "\"\xC3\xA9\xF0\x9F\x98\x80\""},
           {Value(Array{}), "[]"},
           {Value(Object{}), "{}"},
           {Value(Array{1, "a", Value(), Object{{"k", Array{}}}}), R"([1,"a",null,{"k":[]}])"},
       }) {
    EXPECT_EQ(compact(value), expected);
  }
}

// Long plain runs are copied several bytes at a time: a byte that needs care must be found at
// any position within such a run, also next to the plain bytes nearest to it (space, DEL).
TEST(JsonTest, EscapesAnywhereInLongPlainRuns) {
  struct Row { std::string raw; std::string written; };
  for (const auto& [raw, written] : std::initializer_list<Row>{
           {"\"", "\\\""},
           {"\\", "\\\\"},
           {"\n", "\\n"},
           {"\x01", "\\u0001"},
           {"\x1f", "\\u001f"},
           {std::string("\0", 1), "\\u0000"},
           {"\xC3\xA9", "\xC3\xA9"},
           {"\xE2\x80\xA8", "\\u2028"},
           {"\xFF", "\xEF\xBF\xBD"},
       }) {
    // The filler always adds up to 17 bytes: at 5 there are five spaces before the tested bytes
    // and twelve DELs after them. Space (0x20) is one above the last control character, DEL (0x7F)
    // one below the first non-ASCII byte.
    for (std::size_t at = 0; at <= 17; ++at) {
      std::string before = std::string(at, ' '), after = std::string(17 - at, '\x7f');
      EXPECT_EQ(compact(Value(before + raw + after)), "\"" + before + written + after + "\"")
          << ::testing::PrintToString(raw) << " at " << at;
    }
  }
  EXPECT_EQ(compact(Value(std::string(64, 'x') + "/" + std::string(7, '~'))), "\"" + std::string(64, 'x') + "/~~~~~~~\"");
}

// A well-formed beginning that is cut off counts as one bad sequence, so E2 82 gives one
// replacement. F4 cannot be followed by 90, so F4 is bad by itself and the three bytes after it
// are too, giving four.
TEST(JsonTest, InvalidUtf8IsReplacedPerMaximalSubpart) {
  struct Row { std::string text; std::string expected; };
  const std::string r = "\xEF\xBF\xBD";
  for (const auto& [text, expected] : std::initializer_list<Row>{
           {"a\xFF" "b", "a" + r + "b"},
           {"\xC0\xAF", r + r},                       // overlong: each byte alone
           {"\xE2\x82", r},                           // truncated sequence: one replacement
           {"\xE2\x82x", r + "x"},
           {"\xED\xA0\x80", r + r + r},               // surrogate
           {"\xF0\x9F\x98", r},
           {"\xF4\x90\x80\x80", r + r + r + r},       // past U+10FFFF
           {"\x80\xBF", r + r},
           {"\xE2\x80", r},                           // cut-off line separator
       }) {
    EXPECT_EQ(compact(Value(text)), "\"" + expected + "\"") << ::testing::PrintToString(text);
  }
}

TEST(JsonTest, PrettyLayoutIndentsByTwoSpaces) {
  // Empty containers appear as a list member and as a map value, since they must stay "[]" and
  // "{}" without a line break inside.
  Value value(Object{{"a", Array{1, Array{}}}, {"b", Object{}}, {"c", Object{{"d", "e"}}}});
  auto text = encodeJson(value, JsonLayout::Pretty);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "{\n  \"a\": [\n    1,\n    []\n  ],\n  \"b\": {},\n  \"c\": {\n    \"d\": \"e\"\n  }\n}");
  EXPECT_EQ(parseJson(*text), value);
}

TEST(JsonTest, EncodingFailsOnBytesAndExcessiveDepth) {
  auto bytes = encodeJson(Value(Array{1, Object{{"data", Bytes{1, 2}}}}), JsonLayout::Compact);
  EXPECT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "a byte buffer has no JSON form");

  Value deep = Array{};
  // The starting empty array is level one, so 512 wraps make 513 levels, one more than allowed.
  for (int i = 0; i < 512; ++i) deep = Array{std::move(deep)};
  auto tooDeep = encodeJson(deep, JsonLayout::Pretty);
  EXPECT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error(), "the value nests deeper than 512 levels");
}

TEST(JsonTest, RoundTripsDoublesExactly) {
  // Includes the smallest subnormal and the largest finite double; EXPECT_EQ allows no rounding
  // tolerance, unlike EXPECT_DOUBLE_EQ.
  for (double d : {0.1, 1e-300, 5e-324, 1.7976931348623157e308, 123456.789, -2.5e-8}) {
    Value back = parsed(compact(Value(Array{d})));
    EXPECT_EQ(back.asArray()[0].asDouble(), d);
  }
}

}  // namespace
}  // namespace vyr
