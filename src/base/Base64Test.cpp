/*
 * Pins down the encoder and both readers with tables of inputs and expected results, plus one long
 * input that makes the round trip. Several texts, such as "QQ" and "QQ==QQ==", stand in the tables
 * of both readers, which shows where the lenient one gives bytes and the strict one gives none.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

namespace vyr {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64Test, EncodesRfc4648Vectors) {
  struct Row { const char* plain; const char* encoded; };
  for (auto [plain, encoded] : std::initializer_list<Row>{
           {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
           {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(base64Encode(bytesOf(plain)), encoded) << plain;
    EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
  }
  // These 24 bits split into 62, 63, 62, 63, the last two places of the alphabet, which no row
  // above reaches.
  EXPECT_EQ(base64Encode(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(Base64Test, LongInputHasNoLineBreaks) {
  Bytes hundred(100);
  // The cast keeps the low eight bits, so the values wrap around: 37 * 7 = 259 is stored as 3.
  for (std::size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<std::uint8_t>(i * 7);
  std::string text = base64Encode(hundred);
  // 33 whole groups give 132 characters, and the one byte left over gives 4 more.
  EXPECT_EQ(text.size(), 136u);
  EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
  EXPECT_EQ(base64Decode(text), hundred);
}

TEST(Base64Test, DecoderSkipsEverythingOutsideTheAlphabet) {
  struct Row { std::string text; Bytes expected; };
  // The literal with \xC3\xA9 is split in two because a hex escape would otherwise take the "9"
  // after it as another digit.
  for (const auto& [text, expected] : std::initializer_list<Row>{
           {"AAEC\n==", {0, 1, 2}},
           {"QQ", {0x41}},
           {"Q", {}},
           {"QUI", {0x41, 0x42}},
           {" A A\tE\r\nC ", {0, 1, 2}},
           {"QQ==QQ==", {0x41, 0x04, 0x10}},   // padding in the middle is skipped too
           {"-_-_", {}},                       // URL-safe characters are not the standard alphabet
           {"Zm\xC3\xA9" "9v", bytesOf("foo")},
           {"====", {}},
           {"", {}},
       }) {
    EXPECT_EQ(base64Decode(text), expected) << ::testing::PrintToString(text);
  }
}

TEST(Base64Test, StrictDecoderRefusesWhatIsNotExactlyBase64) {
  // The optional keeps an empty result apart from a refusal: "" is valid and gives no bytes.
  struct Row { std::string text; std::optional<Bytes> expected; };
  for (const auto& [text, expected] : std::initializer_list<Row>{
           {"AAEC", Bytes{0, 1, 2}},
           {"QQ==", Bytes{0x41}},
           {"QUI=", Bytes{0x41, 0x42}},
           {"", Bytes{}},
           {"QQ", std::nullopt},          // the pad is missing
           {"AAEC\n", std::nullopt},      // a line break
           {"AA EC", std::nullopt},
           {"QQ==QQ==", std::nullopt},    // padding before the end
           {"Q===", std::nullopt},
           {"====", std::nullopt},
           {"-_-_", std::nullopt},
       }) {
    EXPECT_EQ(base64DecodeStrict(text), expected) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace vyr
