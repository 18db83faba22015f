/*
 * Finds the Exif block in a JPEG or WebP container and reads the capture date or the orientation
 * from its TIFF directories. The container walkers step from length to length and stop at the
 * first one that does not fit, so a truncated file gives what was found before the cut or nothing.
 * Tiff does the reads by offset in the block's own byte order, and an absent value travels up as
 * an empty optional. Both date entry points end in dateInTiff, which chooses the tag and leaves
 * the text to parseDate.
 */
#include "backends/gtk/pictures/ExifCaptureDate.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace vyr::gtk {
namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagDateTime = 0x0132;
constexpr std::uint16_t kTagExifPointer = 0x8769;
constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;

// The TIFF structure inside the Exif block, every read bounds-checked.
class Tiff {
 public:
  // Without "MM" the order is taken as little-endian; valid() later rejects a block that starts
  // with neither mark.
  explicit Tiff(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    bigEndian_ = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'M';
  }
  // The 42 is read in the order just found, so it also confirms that order: "II" is followed by 2A
  // 00, "MM" by 00 2A.
  bool valid() const {
    return bytes_.size() >= 8 && ((bytes_[0] == 'I' && bytes_[1] == 'I') || bigEndian_) && u16(2) == std::optional<std::uint32_t>(42);
  }
  std::optional<std::uint32_t> u16(std::size_t at) const {
    if (at + 2 > bytes_.size()) return std::nullopt;
    return bigEndian_ ? (bytes_[at] << 8 | bytes_[at + 1]) : (bytes_[at + 1] << 8 | bytes_[at]);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    // The more significant half comes first in big-endian data and second in little-endian data.
    // The bytes 08 00 00 00 after "II" give high 0 and low 8, so 8.
    auto high = u16(bigEndian_ ? at : at + 2), low = u16(bigEndian_ ? at + 2 : at);
    if (!high || !low) return std::nullopt;
    return *high << 16 | *low;
  }
  // The position of the entry with `tag` in the directory at `ifd`.
  std::optional<std::size_t> entry(std::size_t ifd, std::uint16_t tag) const {
    // A directory is a 16-bit count followed by entries of 12 bytes: in one at offset 8 the third
    // entry starts at 8 + 2 + 24 = 34. A count that runs past the block finds no further match,
    // because u16 gives none there.
    auto count = u16(ifd);
    for (std::uint32_t i = 0; count && i < *count; ++i) {
      std::size_t at = ifd + 2 + i * 12;
      if (u16(at) == std::optional<std::uint32_t>(tag)) return at;
    }
    return std::nullopt;
  }
  // An entry holds its tag at 0, type at 2, count at 4 and value or offset at 8. Text longer than
  // four bytes lies at the offset, counted from the start of the TIFF data. A date is 19
  // characters, so a shorter count or too few bytes left gives none; the terminator is not needed.
  std::optional<std::string> ascii(std::size_t entryAt) const {
    auto count = u32(entryAt + 4), offset = u32(entryAt + 8);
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
  // Blanks convert fewer than six fields, while "0000:00:00 00:00:00" converts all six and is then
  // refused by the year check.
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6 ||
      tm.tm_year < 1 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31)
    return std::nullopt;
  // From here tm follows the C library's counting: "2026:12:18" becomes year 126 and month 11.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  std::time_t time = std::mktime(&tm);
  if (time == -1) return std::nullopt;
  return static_cast<std::int64_t>(time);
}

// The original date wins. When its directory, entry or text is missing or does not parse, the
// search falls through to the plain date in the first directory.
std::optional<std::int64_t> dateInTiff(const Tiff& tiff) {
  if (!tiff.valid()) return std::nullopt;
  auto ifd0 = tiff.u32(4);
  if (!ifd0) return std::nullopt;
  if (auto pointer = tiff.entry(*ifd0, kTagExifPointer))
    if (auto exif = tiff.u32(*pointer + 8))
      if (auto original = tiff.entry(*exif, kTagDateTimeOriginal))
        if (auto text = tiff.ascii(*original))
          if (auto date = parseDate(*text)) return date;
  if (auto plain = tiff.entry(*ifd0, kTagDateTime))
    if (auto text = tiff.ascii(*plain)) return parseDate(*text);
  return std::nullopt;
}

constexpr std::uint8_t kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};

}  // namespace

std::optional<std::int64_t> exifBlockCaptureTime(std::span<const std::uint8_t> block) {
  // Offsets in the block count from the TIFF header, so the six prefix bytes must go before Tiff
  // sees it.
  if (block.size() >= 6 && std::equal(block.begin(), block.begin() + 6, kExifPrefix)) block = block.subspan(6);
  return dateInTiff(Tiff(block));
}

std::optional<int> exifBlockOrientation(std::span<const std::uint8_t> block) {
  if (block.size() >= 6 && std::equal(block.begin(), block.begin() + 6, kExifPrefix)) block = block.subspan(6);
  Tiff tiff(block);
  auto ifd0 = tiff.valid() ? tiff.u32(4) : std::nullopt;
  auto entry = ifd0 ? tiff.entry(*ifd0, kTagOrientation) : std::nullopt;
  // A SHORT value sits in the entry itself.
  auto value = entry ? tiff.u16(*entry + 8) : std::nullopt;
  // Values outside 1 to 8 count as no orientation, so callers need not check the range again.
  if (!value || *value < 1 || *value > 8) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<std::span<const std::uint8_t>> webpExifBlock(std::span<const std::uint8_t> webp) {
  auto is = [&](std::size_t at, const char* tag) { return at + 4 <= webp.size() && std::equal(tag, tag + 4, webp.begin() + at); };
  if (!is(0, "RIFF") || !is(8, "WEBP")) return std::nullopt;
  // The chunks by their lengths (little-endian, padded to even), up to the end of the bytes.
  for (std::size_t at = 12; at + 8 <= webp.size();) {
    // The top byte is widened before its shift, since shifting it by 24 as an int could reach the
    // sign bit.
    std::size_t size = webp[at + 4] | webp[at + 5] << 8 | webp[at + 6] << 16 | std::size_t{webp[at + 7]} << 24;
    // The loop condition ensures that at + 8 is within the bytes, so the subtraction cannot wrap.
    // A chunk cut off by the end of the bytes stops the search, even if it is the EXIF one.
    if (size > webp.size() - at - 8) break;
    if (is(at, "EXIF")) return webp.subspan(at + 8, size);
    // Odd chunks carry a padding byte that their size does not count: a size of 5 moves on by 8 +
    // 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<std::int64_t> exifCaptureTime(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  // The segments before the picture data; the Exif block is an APP1 among them.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    std::uint8_t marker = jpeg[at + 1];
    // Compressed picture data follows DA and the file ends at D9, so there are no more segments to
    // step through by length.
    if (marker == 0xDA || marker == 0xD9) break;
    std::size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
    // The length counts its own two bytes but not the marker. With length 16 the body has 14 bytes
    // and the next segment starts 18 bytes on; a length below 2 would make the body's size wrap.
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    auto body = jpeg.subspan(at + 4, length - 2);
    // APP1 segments carry other metadata too, so the prefix decides. The first Exif block found
    // settles the answer, even when it holds no date.
    if (marker == 0xE1 && body.size() > 6 && std::equal(body.begin(), body.begin() + 6, kExifPrefix))
      return dateInTiff(Tiff(body.subspan(6)));
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace vyr::gtk
