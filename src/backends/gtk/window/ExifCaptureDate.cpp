/*
 * Walks a JPEG's segments up to the picture data, picks the first Exif block and looks up a date
 * in the TIFF directories inside it. The original date in the Exif directory is tried first, the
 * plain date in the first directory second. Broken or cut-off bytes end in no date rather than an
 * error, because each read can answer none and the callers pass that on.
 */
#include "backends/gtk/window/ExifCaptureDate.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace vyr::gtk {
namespace {

constexpr std::uint16_t kTagDateTime = 0x0132;
constexpr std::uint16_t kTagExifPointer = 0x8769;
constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;

// The TIFF structure inside the Exif block, every read bounds-checked.
class Tiff {
 public:
  explicit Tiff(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    bigEndian_ = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'M';
  }
  bool valid() const {
    // The byte order is already set here, so reading 42 correctly also confirms that the order
    // mark was right.
    return bytes_.size() >= 8 && ((bytes_[0] == 'I' && bytes_[1] == 'I') || bigEndian_) && u16(2) == std::optional<std::uint32_t>(42);
  }
  std::optional<std::uint32_t> u16(std::size_t at) const {
    if (at + 2 > bytes_.size()) return std::nullopt;
    return bigEndian_ ? (bytes_[at] << 8 | bytes_[at + 1]) : (bytes_[at + 1] << 8 | bytes_[at]);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    // The byte order decides which half comes first: little-endian 08 00 00 00 has its low half,
    // 8, at `at` and its high half, 0, two bytes on.
    auto high = u16(bigEndian_ ? at : at + 2), low = u16(bigEndian_ ? at + 2 : at);
    if (!high || !low) return std::nullopt;
    return *high << 16 | *low;
  }
  // The position of the entry with `tag` in the directory at `ifd`.
  std::optional<std::size_t> entry(std::size_t ifd, std::uint16_t tag) const {
    auto count = u16(ifd);
    for (std::uint32_t i = 0; count && i < *count; ++i) {
      // A two-byte count comes before the 12-byte entries: in a directory at 8, the entry with i =
      // 2 starts at 8 + 2 + 24 = 34. A count larger than the data does no harm, since reads past
      // the end match no tag.
      std::size_t at = ifd + 2 + i * 12;
      if (u16(at) == std::optional<std::uint32_t>(tag)) return at;
    }
    return std::nullopt;
  }
  std::optional<std::string> ascii(std::size_t entryAt) const {
    auto count = u32(entryAt + 4), offset = u32(entryAt + 8);
    // The 19 characters are the date without its closing NUL. The offset is compared with the size
    // first, so the subtraction cannot wrap below zero.
    if (!count || !offset || *count < 19 || *offset > bytes_.size() || bytes_.size() - *offset < 19) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes_.data() + *offset), 19);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool bigEndian_ = false;
};

// "YYYY:MM:DD HH:MM:SS" (blanks or zeros where the camera knew no date).
std::optional<std::int64_t> parseDate(const std::string& text) {
  std::tm tm{};
  // Blanks fail to give six numbers; "0000:00:00 00:00:00" does give six and is turned away by the
  // range checks.
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6 ||
      tm.tm_year < 1 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31)
    return std::nullopt;
  // `tm` counts years from 1900 and months from 0, so 2024:03 becomes 124 and 2.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // A negative value lets `mktime` work out whether summer time applied on that day.
  tm.tm_isdst = -1;
  std::time_t time = std::mktime(&tm);
  if (time == -1) return std::nullopt;
  return static_cast<std::int64_t>(time);
}

std::optional<std::int64_t> dateInTiff(const Tiff& tiff) {
  if (!tiff.valid()) return std::nullopt;
  auto ifd0 = tiff.u32(4);
  if (!ifd0) return std::nullopt;
  // A gap anywhere in this chain, even an original date that does not parse, falls through to the
  // plain date.
  if (auto pointer = tiff.entry(*ifd0, kTagExifPointer))
    if (auto exif = tiff.u32(*pointer + 8))
      if (auto original = tiff.entry(*exif, kTagDateTimeOriginal))
        if (auto text = tiff.ascii(*original))
          if (auto date = parseDate(*text)) return date;
  if (auto plain = tiff.entry(*ifd0, kTagDateTime))
    if (auto text = tiff.ascii(*plain)) return parseDate(*text);
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> exifCaptureTime(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  // The segments before the picture data; the Exif block is an APP1 among them.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;
    std::size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
    // The length counts its own two bytes but not the marker: 16 means a body of 14 and a next
    // marker 18 bytes on. Below 2, the body's size would wrap around.
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    auto body = jpeg.subspan(at + 4, length - 2);
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    // Other data can use the same marker, so the six-byte header decides. TIFF offsets count from
    // just after it, hence the cut.
    if (marker == 0xE1 && body.size() > 6 && std::equal(body.begin(), body.begin() + 6, kExif))
      return dateInTiff(Tiff(body.subspan(6)));
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace vyr::gtk
