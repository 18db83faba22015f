#pragma once
// Builds the Exif APP1 segment of a JPEG file from a picture's metadata map ("{TIFF}" and
// "{Exif}" sub-maps) and splices such a segment into JPEG bytes in place of the APP1 run found
// there. The segment is assembled as text, two lowercase hex digits per byte, big-endian ("MM").
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.h"

namespace vyr {

class VYRJpegHeaderWriter {
 public:
  // One field: tag (four hex digits), TIFF type, count (0: taken from the value's length) and,
  // for the date texts, hex text appended after the value's bytes.
  struct TagFormat {
    std::string tag;
    int type = 0;
    int count = 0;
    std::optional<std::string> appended;
  };
  using FormatDict = std::map<std::string, TagFormat, std::less<>>;

  VYRJpegHeaderWriter();

  const FormatDict IFD0TagFormatDict;  // fields of the first directory, from "{TIFF}"
  const FormatDict SubIFDTagFormatDict;  // fields of the Exif sub-directory, from "{Exif}"

  // The segment as hex text; none when it would outgrow the 16-bit segment length. A value that
  // cannot be written as its field's type (a text with characters beyond Latin-1, a non-text
  // value for a text field) leaves out that field only, and its key goes to `skipped` when
  // given: one odd field must not cost the picture the rest of its metadata.
  std::optional<std::string> createExifAPP1(const Object& metadata, std::vector<std::string>* skipped = nullptr) const;

  // The JPEG bytes with every APP1 segment of the first unbroken run of them replaced by the
  // segment. The walk steps over byte pairs at even offsets. When the old segment's length
  // would run past the end (or too short to hold itself), or FF E1 stands in the last bytes
  // without a whole length after it, the walk stops there and the rest is copied unchanged.
  Bytes spliceExifBlockIntoJpeg(std::span<const std::uint8_t> jpeg, std::string_view exifBlock) const;

  // One directory block as hex text; `currentDataOffset` comes in as the block's position
  // (0 for the first directory) and goes out as the position after it. Fields are left out and
  // reported as for createExifAPP1; none only when the block's positions outgrow 32 bits.
  std::optional<std::string> createExifIFDFromDict(const Object& dict, const FormatDict& formatDict, bool isIFD0,
                                                   std::int32_t& currentDataOffset,
                                                   std::vector<std::string>* skipped = nullptr) const;
  // The first 8 bytes of an entry (tag, type, count), or none without a format record.
  std::optional<std::string> createIFDElement(std::string_view key, const TagFormat* format,
                                              const Value& elementData) const;
  // The value's bytes; none for types other than 2 to 5 and for values the type cannot hold.
  std::optional<std::string> createIFDElementDataWithFormat(const TagFormat& format, const Value& data) const;
  void appendExifOffsetTagTo(std::string& entries, std::int32_t offset) const;

  std::string formattedHexStringFromDecimalNumber(std::int64_t number, int places) const;
  std::string formatNumberWithLeadingZeroes(std::int64_t number, int places) const;

  // Rationals come from a continued fraction of at most 9 terms. Every term and every step of
  // the expansion stays in 32-bit integers: the expansion stops at the last term whose inverse
  // fits, and drops trailing terms while numerator or denominator would overflow; a number
  // beyond the 32-bit range saturates.
  std::string decimalToUnsignedRational(double number, std::int32_t& resultNumerator,
                                        std::int32_t& resultDenominator) const;
  void decimalToRational(double number, std::int32_t& resultNumerator, std::int32_t& resultDenominator) const;
  void continuedFraction(double value, std::vector<std::int32_t>& fractionList, int horizon) const;
  void expandContinuedFraction(const std::vector<std::int32_t>& fractionList, std::int32_t& resultNumerator,
                               std::int32_t& resultDenominator) const;
  std::string formatFractionList(const std::vector<std::int32_t>& fractionList) const;
  std::string formatRationalWithNumerator(std::int32_t numerator, std::int32_t withDenominator, bool asSigned) const;
  // The integer part truncated toward zero (saturated to 32 bits, remainder 0 then) and the rest.
  void splitDouble(double value, std::int32_t& intComponent, double& floatRemainder) const;

  // "%02x%02x" of the first two bytes; none when there are fewer.
  std::optional<std::string> hexStringFromData(std::span<const std::uint8_t> data) const;
  // Leading blanks, an optional 0x, then hex digits as an unsigned 32-bit number (saturating);
  // 0 without digits.
  std::uint32_t numericFromHexString(std::string_view text) const;
  // The segment text as bytes: each pair of characters read as a hex number, low byte kept; a
  // last single character is ignored.
  Bytes bytesFromHexText(std::string_view text) const;
};

}  // namespace vyr
