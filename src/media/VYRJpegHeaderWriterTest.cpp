/*
 * Compares the writer's hex text, two lower-case digits per byte, with byte layouts worked out by
 * hand. The tests go from a whole APP1 segment down to single directories, tag values and rational
 * numbers, and then splice a finished segment into JPEG bytes. Metadata maps go in and hex text
 * comes out; offset, numerator and denominator come back through reference arguments. Each test
 * builds its own writer, so no state passes between them.
 */
#include "media/VYRJpegHeaderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vyr {
namespace {

// The high four bits come first, so 0x1a gives "1a" and the text lines up with the writer's own
// output.
std::string hexOf(const Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Uses the writer's own hex reader, so a fault in bytesFromHexText also shows up as failing splice
// tests.
Bytes bytesOf(std::string_view hex) { return VYRJpegHeaderWriter().bytesFromHexText(hex); }

TEST(VYRJpegHeaderWriterTest, SegmentOfAnEmptyMap) {
  VYRJpegHeaderWriter writer;
  // The length 0x28 is 40: 2 for itself, 6 for the Exif header, 8 for the TIFF header, 18 for IFD0
  // and 6 for an empty sub-directory. The pointer 0x1a counts from the TIFF header: 8 + 18 = 26.
  EXPECT_EQ(writer.createExifAPP1(Object{}),
            "ffe100284578696600004d4d002a00000008000187690004000000010000001a00000000000000000000");
}

TEST(VYRJpegHeaderWriterTest, SegmentWithMakeAndColorSpace) {
  VYRJpegHeaderWriter writer;
  Object metadata{{"{TIFF}", Object{{"Make", "Cam"}}}, {"{Exif}", Object{{"ColorSpace", 1}}}};
  // Make has count 3, without a zero, and its three characters sit in the four-byte value field
  // padded to 43616d00. The second entry moves the sub-directory to 8 + 2 + 2 * 12 + 4 = 38, or
  // 0x26.
  EXPECT_EQ(writer.createExifAPP1(metadata),
            "ffe100404578696600004d4d002a000000080002010f00020000000343616d0087690004000000010000002600000000"
            "0001a0010003000000010001000000000000");
}

TEST(VYRJpegHeaderWriterTest, LongValuesGoToTheDataBlockInEnumerationOrder) {
  VYRJpegHeaderWriter writer;
  std::int32_t offset = 0;
  auto ifd0 = writer.createExifIFDFromDict(Object{{"Model", "ABCDEFGH"}, {"XResolution", 72}},
                                          writer.IFD0TagFormatDict, true, offset);
  // Data starts at 8 + 2 + 3 * 12 + 4 = 50 (0x32), the third entry being the sub-directory
  // pointer. Model's eight bytes push XResolution to 0x3a, and its eight bytes push the
  // sub-directory to 0x42.
  EXPECT_EQ(ifd0,
            "0003"
            "01100002000000080000" "0032"
            "011a000500000001" "0000003a"
            "8769000400000001" "00000042"
            "00000000"
            "4142434445464748" "0000004800000001");
  // The offset comes back as the place where the next directory starts, the same value the 8769
  // entry holds.
  EXPECT_EQ(offset, 0x42);
  // No sorting: the map's own order decides where each value lands.
  offset = 0;
  auto reversed = writer.createExifIFDFromDict(Object{{"XResolution", 72}, {"Model", "ABCDEFGH"}},
                                              writer.IFD0TagFormatDict, true, offset);
  ASSERT_TRUE(reversed);
  // Skips the four digits of the count; each entry is 24 digits, or 12 bytes, so the next one
  // starts at 28.
  EXPECT_EQ(reversed->substr(4, 24), "011a000500000001" "00000032");
  EXPECT_EQ(reversed->substr(28, 24), "0110000200000008" "0000003a");
}

TEST(VYRJpegHeaderWriterTest, DateTextsCarryTheirTerminatingZero) {
  VYRJpegHeaderWriter writer;
  std::int32_t offset = 100;
  // A key without a format, like "Unknown", gets no entry and is not counted, so the count stays
  // 1. The date's 19 characters and the zero make 20, or 0x14.
  auto sub = writer.createExifIFDFromDict(Object{{"DateTimeOriginal", "2024:01:02 03:04:05"}, {"Unknown", 5}},
                                          writer.SubIFDTagFormatDict, false, offset);
  // Sub-directory at 100: count, one entry, link, then 20 bytes of data at 100 + 2 + 12 + 4.
  EXPECT_EQ(sub, "0001" "9003000200000014" "00000076" "00000000"
                 "323032343a30313a30322030333a30343a303500");
  EXPECT_EQ(offset, 100 + 18 + 20);
}

TEST(VYRJpegHeaderWriterTest, ValueEncodings) {
  VYRJpegHeaderWriter writer;
  const auto& ifd0 = writer.IFD0TagFormatDict;
  const auto& sub = writer.SubIFDTagFormatDict;
  struct Row { const VYRJpegHeaderWriter::TagFormat& format; Value value; std::optional<std::string> data; };
  // Rationals take eight bytes: 72.5 becomes 145/2, or 0x91 over 2. Shorts fill the left half of a
  // four-byte field, and 16.9 is cut to 16. Text is padded with zeros up to four bytes but not
  // beyond, so "Canon" ends without one. No data means that the value cannot be written in that
  // format.
  for (const Row& row : std::initializer_list<Row>{
           {ifd0.at("XResolution"), 72, "0000004800000001"},
           {ifd0.at("XResolution"), 72.5, "0000009100000002"},
           {ifd0.at("XResolution"), 0.5, "0000000100000002"},
           {ifd0.at("XResolution"), "300", "0000012c00000001"},
           {sub.at("ColorSpace"), 65535, "ffff0000"},
           {sub.at("ColorSpace"), 0x1FFFF, "ffff0000"},  // a SHORT keeps its low 16 bits
           {sub.at("PixelXDimension"), 3264, "00000cc0"},
           {sub.at("Flash"), 16.9, "00100000"},
           {ifd0.at("Make"), "Cam", "43616d00"},
           {ifd0.at("Make"), "Café", "436166e9"},
           {ifd0.at("Make"), "Canon", "43616e6f6e"},
           {ifd0.at("Make"), "Cam€", std::nullopt},  // beyond one byte per character
           {ifd0.at("Make"), 42, std::nullopt},
           {VYRJpegHeaderWriter::TagFormat{"0000", 7, 1, std::nullopt}, 1, std::nullopt}}) {
    EXPECT_EQ(writer.createIFDElementDataWithFormat(row.format, row.value), row.data) << row.format.tag;
  }
  // The element is only tag, type and count. The count is 4 because the accented letter becomes
  // one byte, though it takes two in UTF-8.
  EXPECT_EQ(writer.createIFDElement("Make", &ifd0.at("Make"), "Café"), "010f000200000004");
  EXPECT_EQ(writer.createIFDElement("Nothing", nullptr, 1), std::nullopt);
}

TEST(VYRJpegHeaderWriterTest, AnUnwritableValueLeavesOutItsFieldOnly) {
  VYRJpegHeaderWriter writer;
  std::vector<std::string> skipped;
  // Model holds a character that does not fit one byte, and the date is a number where text is
  // needed. Both directories report into the same list, IFD0 first.
  auto segment = writer.createExifAPP1(
      Object{{"{TIFF}", Object{{"Model", "Kamera \u263A"}, {"Make", "Cam"}}}, {"{Exif}", Object{{"DateTimeOriginal", 7}}}},
      &skipped);
  // The same segment as for Make alone, with an empty sub-directory.
  EXPECT_EQ(segment, writer.createExifAPP1(Object{{"{TIFF}", Object{{"Make", "Cam"}}}}));
  EXPECT_EQ(skipped, (std::vector<std::string>{"Model", "DateTimeOriginal"}));
}

TEST(VYRJpegHeaderWriterTest, ASegmentBeyondItsLengthFieldIsNone) {
  VYRJpegHeaderWriter writer;
  // The length field has 16 bits, so a segment can count at most 65535 bytes. The 60000 characters
  // leave ample room for headers and directories.
  EXPECT_FALSE(writer.createExifAPP1(Object{{"{TIFF}", Object{{"Software", std::string(70000, 'x')}}}}));
  EXPECT_TRUE(writer.createExifAPP1(Object{{"{TIFF}", Object{{"Software", std::string(60000, 'x')}}}}));
}

TEST(VYRJpegHeaderWriterTest, ContinuedFractions) {
  VYRJpegHeaderWriter writer;
  std::vector<std::int32_t> pi;
  // Each term is the whole part of the number, and the next comes from the inverse of the
  // remainder: 3.14159... gives 3, then 1 / 0.14159... gives 7.
  writer.continuedFraction(std::numbers::pi, pi, 8);
  EXPECT_EQ(pi, (std::vector<std::int32_t>{3, 7, 15, 1, 292, 1, 1, 1, 2}));  // horizon 8: nine terms
  std::int32_t n = 0, d = 0;
  writer.expandContinuedFraction(pi, n, d);
  EXPECT_EQ(n, 833719);
  EXPECT_EQ(d, 265381);

  // A remainder whose inverse leaves 32 bits ends the fraction at the last term that fits.
  std::vector<std::int32_t> tiny;
  writer.continuedFraction(5 + 1e-12, tiny, 8);
  EXPECT_EQ(tiny, (std::vector<std::int32_t>{5}));
  // 0.1 has the terms 0 and 10, which expand to 1/10.
  EXPECT_EQ(writer.decimalToUnsignedRational(0.1, n, d), "000000010000000a");

  // An expansion that would overflow drops its last terms.
  writer.expandContinuedFraction({40000, 40000, 2}, n, d);
  // All three terms would give 3200040002/80001, whose numerator exceeds 2147483647. Without the 2
  // it is 40000 + 1/40000 = 1600000001/40000.
  EXPECT_EQ(n, 1600000001);
  EXPECT_EQ(d, 40000);
  // Beyond 32 bits the number saturates.
  EXPECT_EQ(writer.decimalToUnsignedRational(3e9, n, d), "7fffffff00000001");
  // NaN becomes 0/1, so the denominator is still not zero.
  EXPECT_EQ(writer.decimalToUnsignedRational(std::nan(""), n, d), "0000000000000001");
}

TEST(VYRJpegHeaderWriterTest, NumberHelpers) {
  VYRJpegHeaderWriter writer;
  EXPECT_EQ(writer.formatFractionList({72}), "0000004800000001");
  EXPECT_EQ(writer.formatFractionList({72, 2}), "");
  EXPECT_EQ(writer.formatRationalWithNumerator(145, 2, false), "0000009100000002");
  EXPECT_EQ(writer.formatRationalWithNumerator(-1, 2, true), "fffffffffffffffffffffffffffffffe");
  EXPECT_EQ(writer.formattedHexStringFromDecimalNumber(26, 4), "001a");
  // The number is first cut to its low 32 bits; the width is a minimum, so the eight digits left
  // are not shortened to four.
  EXPECT_EQ(writer.formattedHexStringFromDecimalNumber(0x123456789, 4), "23456789");
  EXPECT_EQ(writer.formatNumberWithLeadingZeroes(5, 4), "0005");
  EXPECT_EQ(writer.formatNumberWithLeadingZeroes(123456, 4), "123456");
  std::int32_t whole = 0;
  double rest = 0;
  // The split goes toward zero and both parts keep the sign, so they add up to the input again.
  writer.splitDouble(-2.75, whole, rest);
  EXPECT_EQ(whole, -2);
  EXPECT_DOUBLE_EQ(rest, -0.75);
  // Two bytes are needed: a third does not appear in the text, and a single one gives none.
  EXPECT_EQ(writer.hexStringFromData(Bytes{0xFF, 0xE1, 0x00}), "ffe1");
  EXPECT_EQ(writer.hexStringFromData(Bytes{0xFF}), std::nullopt);
  struct Row { const char* text; std::uint32_t value; };
  // Leading blanks and a 0x prefix are skipped, and reading stops at the first character that is
  // no hex digit. No digits give 0, and a value beyond 32 bits gives the largest one.
  for (auto [text, value] : std::initializer_list<Row>{
           {"ffe1", 0xFFE1}, {"0x1A", 0x1A}, {"  7f", 0x7F}, {"12zz", 0x12}, {"zz", 0}, {"", 0},
           {"123456789", 0xFFFFFFFF}}) {
    EXPECT_EQ(writer.numericFromHexString(text), value) << text;
  }
}

TEST(VYRJpegHeaderWriterTest, SpliceReplacesTheApp1Run) {
  VYRJpegHeaderWriter writer;
  // The length 0004 counts its own two bytes and 1234, but not the marker.
  const std::string segment = "ffe100041234";
  struct Row { const char* name; std::string jpeg; std::string spliced; };
  // Each segment of the first run is replaced by its own copy, so a run of two yields two. Markers
  // count only at even byte offsets. A length below 2, or one reaching past the end, stops the
  // replacing, and the remaining bytes are copied unchanged.
  for (const Row& row : std::initializer_list<Row>{
           {"one segment", "ffd8" "ffe10004aabb" "ffdb0001", "ffd8" "ffe100041234" "ffdb0001"},
           {"a run of two", "ffd8" "ffe10004aabb" "ffe10002" "ffdb", "ffd8" "ffe100041234" "ffe100041234" "ffdb"},
           {"only the first run", "ffd8" "ffe10002" "ffdb" "ffe10002", "ffd8" "ffe100041234" "ffdb" "ffe10002"},
           {"no APP1", "ffd8" "ffe00004aabb" "ffdb0001", "ffd8" "ffe00004aabb" "ffdb0001"},
           {"APP1 at an odd offset", "ffd8" "00ffe10004aabb" "ff", "ffd8" "00ffe10004aabb" "ff"},
           {"length past the end", "ffd8" "ffe100ffaabb", "ffd8" "ffe100ffaabb"},
           {"length too short", "ffd8" "ffe10001aabb", "ffd8" "ffe10001aabb"},
           {"marker in the last two bytes", "ffd8" "0000" "ffe1", "ffd8" "0000" "ffe1"},
           {"marker with half a length", "ffd8" "ffe100", "ffd8" "ffe100"},
           {"cut after a replacement", "ffd8" "ffe10002" "ffe100ff00", "ffd8" "ffe100041234" "ffe100ff00"},
           {"empty", "", ""}}) {
    EXPECT_EQ(hexOf(writer.spliceExifBlockIntoJpeg(bytesOf(row.jpeg), segment)), row.spliced) << row.name;
  }
  // A last single character of the segment text is ignored.
  EXPECT_EQ(hexOf(writer.spliceExifBlockIntoJpeg(bytesOf("ffe10002"), "ffe1000212f")), "ffe1000212");
}

TEST(VYRJpegHeaderWriterTest, SplicedSegmentRoundTripsThroughTheText) {
  VYRJpegHeaderWriter writer;
  auto segment = writer.createExifAPP1(Object{{"{TIFF}", Object{{"Make", "Cam"}}}});
  ASSERT_TRUE(segment);
  Bytes spliced = writer.spliceExifBlockIntoJpeg(bytesOf("ffd8ffe10004aabbffd9"), *segment);
  // The old segment goes as a whole, marker included, while the start and end markers around it
  // stay.
  EXPECT_EQ(hexOf(spliced), "ffd8" + *segment + "ffd9");
}

}  // namespace
}  // namespace vyr
