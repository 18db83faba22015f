/*
 * Builds an Exif segment as hex text from picture metadata and can put such a segment into JPEG
 * bytes. createExifAPP1 writes the first directory and then the Exif sub-directory, in that order,
 * because the running data offset of the first tells where the second begins. In each directory,
 * fixed-size entries come first and values longer than four bytes follow in a data block that the
 * entries point to. Fractional values pass through a continued fraction to become a numerator and
 * denominator. The methods change no members, so progress travels through reference parameters.
 */
#include "media/VYRJpegHeaderWriter.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "base/Text.h"

namespace vyr {
namespace {

constexpr int kAscii = 2, kShort = 3, kLong = 4, kRational = 5;
// Byte size of one value of each TIFF type, 1 to 12.
constexpr int kTypeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The digit count is a minimum width, so a larger value yields longer text; callers that need a
// fixed width must narrow the value first.
std::string hex(std::uint64_t value, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(value));
  return buf;
}

// The cast keeps the text at exactly 8 digits for negative values too: -1 becomes ffffffff.
std::string hex32(std::int64_t value) { return hex(static_cast<std::uint32_t>(value), 8); }

// Accepts numbers given as text as well; appendExifOffsetTagTo relies on this when it passes its
// offset as a string.
std::int64_t integerValue(const Value& v) {
  if (const std::string* s = v.stringOrNull()) return textLongLongValue(*s);
  return v.asInt();
}

double doubleValue(const Value& v) {
  if (const std::string* s = v.stringOrNull()) return textDoubleValue(*s);
  return v.asDouble();
}

// The text's characters as codes; none when one is above 255 (it would take more than one
// byte) or the text is not UTF-8.
std::optional<std::vector<std::uint8_t>> latin1Codes(std::string_view text) {
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<std::uint8_t>(text[i]);
    if (c < 0x80) {
      codes.push_back(c);
      i += 1;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() && (static_cast<std::uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
      // Joins the two UTF-8 bytes into one code: C3 A9 gives (3 << 6) | 0x29 = 0xE9. Lead bytes C2
      // and C3 cover just the codes 0x80 to 0xFF.
      codes.push_back(static_cast<std::uint8_t>(((c & 0x1F) << 6) | (static_cast<std::uint8_t>(text[i + 1]) & 0x3F)));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return codes;
}

// A missing or non-object sub-map counts as empty, so its directory is still written, without
// fields. The result refers into the caller's metadata, which must outlive it.
const Object& subMap(const Object& metadata, std::string_view key) {
  static const Object kEmpty;
  const Value* v = metadata.find(key);
  return v && v->isObject() ? v->asObject() : kEmpty;
}

}  // namespace

// Only keys listed in these tables are written. The date fields have a fixed count of 20: the 19
// characters of an Exif date and time plus the zero byte appended as "00". A count of 0 makes
// createIFDElement work it out from the text.
VYRJpegHeaderWriter::VYRJpegHeaderWriter()
    : IFD0TagFormatDict{
          {"DateTime", {"0132", kAscii, 20, "00"}},
          {"Make", {"010f", kAscii, 0, std::nullopt}},
          {"Model", {"0110", kAscii, 0, std::nullopt}},
          {"Software", {"0131", kAscii, 0, std::nullopt}},
          {"XResolution", {"011a", kRational, 1, std::nullopt}},
          {"YResolution", {"011b", kRational, 1, std::nullopt}},
      },
      SubIFDTagFormatDict{
          {"ColorSpace", {"a001", kShort, 1, std::nullopt}},
          {"DateTimeDigitized", {"9004", kAscii, 20, "00"}},
          {"DateTimeOriginal", {"9003", kAscii, 20, "00"}},
          {"ExposureMode", {"a402", kShort, 1, std::nullopt}},
          {"ExposureProgram", {"8822", kShort, 1, std::nullopt}},
          {"Flash", {"9209", kShort, 1, std::nullopt}},
          {"FocalLenIn35mmFilm", {"a405", kShort, 1, std::nullopt}},
          {"MeteringMode", {"9207", kShort, 1, std::nullopt}},
          {"PixelXDimension", {"a002", kLong, 1, std::nullopt}},
          {"PixelYDimension", {"a003", kLong, 1, std::nullopt}},
          {"SceneType", {"a301", kShort, 1, std::nullopt}},
          {"SensingMethod", {"a217", kShort, 1, std::nullopt}},
          {"WhiteBalance", {"a403", kShort, 1, std::nullopt}},
      } {}

std::optional<std::string> VYRJpegHeaderWriter::createExifAPP1(const Object& metadata,
                                                               std::vector<std::string>* skipped) const {
  std::int32_t dataOffset = 0;
  auto ifd0 = createExifIFDFromDict(subMap(metadata, "{TIFF}"), IFD0TagFormatDict, true, dataOffset, skipped);
  if (!ifd0) return std::nullopt;
  auto subIfd = createExifIFDFromDict(subMap(metadata, "{Exif}"), SubIFDTagFormatDict, false, dataOffset, skipped);
  if (!subIfd) return std::nullopt;
  // Two hex digits make one byte, hence the halving. The 16 covers the length field (2), the Exif
  // identifier (6) and the TIFF header (8); the ffe1 marker is not part of a segment's length.
  std::size_t length = ifd0->size() / 2 + subIfd->size() / 2 + 16;
  if (length > 0xFFFF) return std::nullopt;
  // The 00000008 is the position of the first directory, directly behind the 8-byte TIFF header.
  return "ffe1" + hex(length, 4) + "457869660000" + "4d4d002a" + "00000008" + *ifd0 + *subIfd;
}

std::optional<std::string> VYRJpegHeaderWriter::createExifIFDFromDict(const Object& dict, const FormatDict& formatDict,
                                                                      bool isIFD0, std::int32_t& currentDataOffset,
                                                                      std::vector<std::string>* skipped) const {
  std::vector<std::string> entryList, dataList;
  for (const auto& [key, value] : dict) {
    auto format = formatDict.find(key);
    if (format == formatDict.end()) continue;
    // Header and value are made before either is stored, so a field that fails leaves no half
    // entry and the two lists stay parallel.
    auto entry = createIFDElement(key, &format->second, value);
    auto data = createIFDElementDataWithFormat(format->second, value);
    if (!entry || !data) {
      if (skipped) skipped->push_back(key);
      continue;
    }
    entryList.push_back(std::move(*entry));
    dataList.push_back(std::move(*data));
  }
  // Positions count from the TIFF header. Before the first directory's data come the 8 header
  // bytes, its count, its entries, the trailing Exif-offset entry and the next-directory link;
  // before a sub-directory's data only its count, entries and link.
  std::int64_t addr = std::int64_t{currentDataOffset} + 12 * static_cast<std::int64_t>(dataList.size()) + (isIFD0 ? 26 : 6);
  // With XResolution as the only field of the first directory, the data starts at 0 + 12 + 26 =
  // 38, and its 8 bytes move the end to 46.
  std::string entries, dataBlock;
  for (std::size_t i = 0; i < entryList.size(); ++i) {
    entries += entryList[i];
    // Eight digits are the four bytes an entry has for its value. Shorter texts were already
    // padded to that size, so each entry comes to 12 bytes; longer values leave only their
    // position here.
    if (dataList[i].size() <= 8) {
      entries += dataList[i];
    } else {
      entries += hex32(addr);
      dataBlock += dataList[i];
      addr += static_cast<std::int64_t>(dataList[i].size() / 2);
    }
  }
  std::size_t count = entryList.size();
  if (isIFD0) {
    // Computed before the entry itself is appended, because the 26 already includes its 12 bytes
    // along with header (8), count (2) and link (4). With one XResolution field this is 12 + 8 +
    // 26 = 46, the same as addr, which is where the sub-directory starts.
    appendExifOffsetTagTo(entries, static_cast<std::int32_t>(entries.size() / 2 + dataBlock.size() / 2 + 26));
    ++count;
  }
  // Only a segment within the 16-bit length can hold the block; the caller's length check
  // rejects anything larger, so the offset never needs more than 32 bits.
  if (addr > kInt32Max) return std::nullopt;
  currentDataOffset = static_cast<std::int32_t>(addr);
  // The zero link says that no further directory is chained to this one.
  return hex(count, 4) + entries + "00000000" + dataBlock;
}

std::optional<std::string> VYRJpegHeaderWriter::createIFDElement(std::string_view /*key*/, const TagFormat* format,
                                                                 const Value& elementData) const {
  if (!format) return std::nullopt;
  std::int64_t count = format->count;
  // Counts characters after conversion to single bytes, so a letter that takes two bytes in UTF-8
  // counts once. Text that cannot be converted counts 0 here, but createIFDElementDataWithFormat
  // refuses it and the field is dropped.
  if (count == 0) {
    std::int64_t characters = 0;
    if (const std::string* text = elementData.stringOrNull()) {
      if (auto codes = latin1Codes(*text)) characters = static_cast<std::int64_t>(codes->size());
    }
    int size = format->type >= 1 && format->type <= 12 ? kTypeSize[format->type] : 0;
    count = characters * size;
  }
  // The type is printed in decimal, which reads the same as hex for the types 2 to 5 used in the
  // tables.
  return format->tag + formatNumberWithLeadingZeroes(format->type, 4) + hex32(count);
}

std::optional<std::string> VYRJpegHeaderWriter::createIFDElementDataWithFormat(const TagFormat& format,
                                                                               const Value& data) const {
  switch (format.type) {
    // In big-endian order a short value sits at the front of its four-byte field, so 2 is written
    // as 00020000.
    case kShort:
      // A SHORT holds 16 bits; more digits would push the value out of its entry.
      return hex(static_cast<std::uint16_t>(integerValue(data)), 4) + "0000";
    case kLong:
      return hex32(integerValue(data));
    // Two 32-bit numbers make 16 digits, so a rational goes to the data block and not into the
    // entry.
    case kRational: {
      std::int32_t numerator = 0, denominator = 0;
      return decimalToUnsignedRational(doubleValue(data), numerator, denominator);
    }
    case kAscii: {
      const std::string* text = data.stringOrNull();
      if (!text) return std::nullopt;
      auto codes = latin1Codes(*text);
      if (!codes) return std::nullopt;
      std::string out;
      for (std::uint8_t c : *codes) out += hex(c, 2);
      if (format.appended) out += *format.appended;
      // Pads short text to the four bytes of an inline value: "A" becomes 41000000.
      if (out.size() < 8) out.append(8 - out.size(), '0');
      return out;
    }
    default:
      return std::nullopt;
  }
}

// Adds the entry that leads from the first directory to the Exif sub-directory. Both results can
// be dereferenced unchecked, since a format is supplied and a long value always produces text.
void VYRJpegHeaderWriter::appendExifOffsetTagTo(std::string& entries, std::int32_t offset) const {
  TagFormat format{"8769", kLong, 1, std::nullopt};
  Value value(std::to_string(offset));
  entries += *createIFDElement("ExifOffset", &format, value) + *createIFDElementDataWithFormat(format, value);
}

// Keeps the low 32 bits and pads to at least the given width: 255 with 4 places gives 00ff.
std::string VYRJpegHeaderWriter::formattedHexStringFromDecimalNumber(std::int64_t number, int places) const {
  return hex(static_cast<std::uint32_t>(number), places);
}

std::string VYRJpegHeaderWriter::formatNumberWithLeadingZeroes(std::int64_t number, int places) const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", places, static_cast<long long>(number));
  return buf;
}

// Gives the numerator and then the denominator as 8 digits each: 72.5 becomes 145/2, written as
// 0000009100000002. The two numbers are also handed back through the references.
std::string VYRJpegHeaderWriter::decimalToUnsignedRational(double number, std::int32_t& resultNumerator,
                                                           std::int32_t& resultDenominator) const {
  decimalToRational(number, resultNumerator, resultDenominator);
  return hex32(resultNumerator) + hex32(resultDenominator);
}

void VYRJpegHeaderWriter::decimalToRational(double number, std::int32_t& resultNumerator,
                                            std::int32_t& resultDenominator) const {
  std::vector<std::int32_t> fractionList;
  fractionList.reserve(9);
  // A horizon of 8 allows the whole part plus eight further terms, which matches the 9 reserved
  // above.
  continuedFraction(number, fractionList, 8);
  expandContinuedFraction(fractionList, resultNumerator, resultDenominator);
}

// Splits off the whole part, then repeatedly inverts what is left: 72.5 gives 72 with remainder
// 0.5, whose inverse is exactly 2, so the list is 72, 2. A whole number ends after one term.
void VYRJpegHeaderWriter::continuedFraction(double value, std::vector<std::int32_t>& fractionList, int horizon) const {
  std::int32_t integer = 0;
  double remainder = 0;
  splitDouble(value, integer, remainder);
  fractionList.push_back(integer);
  while (remainder != 0 && fractionList.size() <= static_cast<std::size_t>(horizon)) {
    double next = 1 / remainder;
    // A remainder so small that its inverse leaves 32 bits ends the fraction here.
    if (!(std::trunc(next) >= kInt32Min && std::trunc(next) <= kInt32Max)) break;
    splitDouble(next, integer, remainder);
    fractionList.push_back(integer);
  }
}

void VYRJpegHeaderWriter::expandContinuedFraction(const std::vector<std::int32_t>& fractionList,
                                                  std::int32_t& resultNumerator, std::int32_t& resultDenominator) const {
  if (fractionList.empty()) {
    resultNumerator = 0;
    resultDenominator = 1;
    return;
  }
  // Each shorter prefix is a coarser approximation; take the longest whose expansion fits.
  for (std::size_t terms = fractionList.size(); terms > 1; --terms) {
    // Folds from the last term towards the first. For 72, 2 it starts at 2/1 and the next step
    // gives (72 * 2 + 1)/2 = 145/2.
    std::int64_t numerator = fractionList[terms - 1], denominator = 1;
    bool fits = true;
    for (std::size_t i = terms - 1; i-- > 0 && fits;) {
      // Both factors are within 32 bits at this point, so the 64-bit product cannot overflow.
      std::int64_t next = fractionList[i] * numerator + denominator;
      denominator = numerator;
      numerator = next;
      // Checking the numerator is enough, because each denominator is an earlier numerator that
      // already passed or a list term.
      fits = numerator >= kInt32Min && numerator <= kInt32Max;
    }
    if (fits) {
      resultNumerator = static_cast<std::int32_t>(numerator);
      resultDenominator = static_cast<std::int32_t>(denominator);
      return;
    }
  }
  // Reached for a single term, or when no longer prefix fits: the whole part over 1.
  resultNumerator = fractionList[0];
  resultDenominator = 1;
}

// Only a list of one term, meaning a whole number, has a text form here: 3 gives 0000000300000001.
// Other lists give an empty string.
std::string VYRJpegHeaderWriter::formatFractionList(const std::vector<std::int32_t>& fractionList) const {
  if (fractionList.size() != 1) return "";
  return hex32(fractionList[0]) + "00000001";
}

std::string VYRJpegHeaderWriter::formatRationalWithNumerator(std::int32_t numerator, std::int32_t withDenominator,
                                                             bool asSigned) const {
  std::int64_t n = numerator, d = withDenominator;
  if (asSigned && n < 0) d = -std::llabs(d);
  return hex(static_cast<std::uint64_t>(n), 8) + hex(static_cast<std::uint64_t>(d), 8);
}

// NaN needs its own branch because it compares false with both limits and would otherwise reach
// the integer cast. The remainder keeps the sign of the value: -2.5 splits into -2 and -0.5.
void VYRJpegHeaderWriter::splitDouble(double value, std::int32_t& intComponent, double& floatRemainder) const {
  if (std::isnan(value)) {
    intComponent = 0;
    floatRemainder = 0;
    return;
  }
  double whole = std::trunc(value);
  // Converting a double outside the 32-bit range to an integer is undefined, so such values,
  // infinities included, are clamped before the cast.
  if (whole < kInt32Min || whole > kInt32Max) {
    intComponent = static_cast<std::int32_t>(whole < 0 ? kInt32Min : kInt32Max);
    floatRemainder = 0;
    return;
  }
  intComponent = static_cast<std::int32_t>(whole);
  floatRemainder = value - whole;
}

std::optional<std::string> VYRJpegHeaderWriter::hexStringFromData(std::span<const std::uint8_t> data) const {
  if (data.size() < 2) return std::nullopt;
  return hex(data[0], 2) + hex(data[1], 2);
}

std::uint32_t VYRJpegHeaderWriter::numericFromHexString(std::string_view text) const {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // The prefix is skipped only when a hex digit follows; otherwise the 0 is read as a digit and
  // parsing stops at the x.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && digit(text[i + 2]) >= 0) {
    i += 2;
  }
  std::uint64_t value = 0;
  for (; i < text.size() && digit(text[i]) >= 0; ++i) {
    // Clamping at every digit keeps the 64-bit intermediate from overflowing, however long the
    // text is.
    value = std::min<std::uint64_t>(value * 16 + digit(text[i]), 0xFFFFFFFFu);
  }
  return static_cast<std::uint32_t>(value);
}

Bytes VYRJpegHeaderWriter::bytesFromHexText(std::string_view text) const {
  Bytes bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t pos = 0; pos + 1 < text.size(); pos += 2) {
    bytes.push_back(static_cast<std::uint8_t>(numericFromHexString(text.substr(pos, 2)) & 0xFF));
  }
  return bytes;
}

Bytes VYRJpegHeaderWriter::spliceExifBlockIntoJpeg(std::span<const std::uint8_t> jpeg, std::string_view exifBlock) const {
  Bytes segment = bytesFromHexText(exifBlock);
  Bytes out;
  out.reserve(jpeg.size() + segment.size());
  std::size_t pos = 0;
  bool replaced = false;
  // The start-of-image marker is an ordinary pair here and is copied first. If no APP1 marker
  // turns up, the output equals the input.
  while (pos + 1 < jpeg.size()) {
    if (jpeg[pos] == 0xFF && jpeg[pos + 1] == 0xE1) {
      // The old segment must have its whole length field and lie within the data.
      if (pos + 3 >= jpeg.size()) break;
      // The big-endian length counts its own two bytes but not the marker, which is why the step
      // below adds 2.
      std::size_t length = (std::size_t{jpeg[pos + 2]} << 8) | jpeg[pos + 3];
      if (length < 2 || pos + 2 + length > jpeg.size()) break;
      // Inserted once for each old segment in the run, so two adjacent APP1 segments give two
      // copies of the new one.
      out.insert(out.end(), segment.begin(), segment.end());
      pos += length + 2;
      replaced = true;
    } else if (replaced) {
      // The first pair after the run ends the walk, so a later FF E1 is copied as it stands.
      break;
    } else {
      out.push_back(jpeg[pos]);
      out.push_back(jpeg[pos + 1]);
      pos += 2;
    }
  }
  // Copies what the walk did not consume: the data behind the run, the tail after an early stop,
  // or a last odd byte.
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(pos), jpeg.end());
  return out;
}

}  // namespace vyr
