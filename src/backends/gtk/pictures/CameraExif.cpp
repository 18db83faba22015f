/*
 * Builds an Exif segment by hand and puts it into a JPEG, and gives the same facts as a property
 * object. Entries hold values already encoded; `ifd` lays them out as directories, which
 * `withCameraExif` joins behind a TIFF header and wraps in the segment.
 */
#include "backends/gtk/pictures/CameraExif.h"

#include <cstdint>
#include <vector>

namespace vyr::gtk {
namespace {

constexpr std::uint16_t kShort = 3, kLong = 4, kAscii = 2;

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  Bytes value;  // little-endian, as the header says
};

// Low byte first: 0x1234 is written as 34 12.
void put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
// The closing zero is part of the count, so a date of 19 characters has count 20.
Entry ascii(std::uint16_t tag, const std::string& text) {
  Bytes value(text.begin(), text.end());
  value.push_back(0);
  return {tag, kAscii, static_cast<std::uint32_t>(value.size()), value};
}
Entry long32(std::uint16_t tag, std::uint32_t v) {
  Bytes value;
  put32(value, v);
  return {tag, kLong, 1, value};
}
Entry short16(std::uint16_t tag, std::uint16_t v) {
  Bytes value;
  put16(value, v);
  // Fills the four-byte value field; the count stays at one short.
  put16(value, 0);
  return {tag, kShort, 1, value};
}

// One IFD at `offset` in the TIFF data, its longer values after it; `next` links to the IFD
// that follows (0 for none).
Bytes ifd(const std::vector<Entry>& entries, std::uint32_t offset, std::uint32_t next = 0) {
  Bytes head, data;
  // The directory takes 2 bytes for the entry count, 12 for each entry and 4 for the link. Five
  // entries at offset 8 put the first long value at 8 + 2 + 60 + 4 = 74.
  std::uint32_t dataOffset = offset + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
  put16(head, static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) {
    put16(head, e.tag);
    put16(head, e.type);
    put32(head, e.count);
    // Up to four bytes stand in the entry itself; longer values are replaced by their offset.
    if (e.value.size() <= 4) {
      Bytes padded = e.value;
      padded.resize(4, 0);
      head.insert(head.end(), padded.begin(), padded.end());
    } else {
      put32(head, dataOffset + static_cast<std::uint32_t>(data.size()));
      data.insert(data.end(), e.value.begin(), e.value.end());
      // Keeps the next value at an even offset; the padding is not in the entry's count.
      if (data.size() % 2) data.push_back(0);
    }
  }
  put32(head, next);
  head.insert(head.end(), data.begin(), data.end());
  return head;
}

std::string exifDate(std::time_t taken) {
  std::tm local{};
  localtime_r(&taken, &local);
  // Room for 19 characters and the closing zero.
  char text[20];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
  return text;
}

// The maker is the first word of the device's name, the model the whole name.
std::string makeOf(const std::string& name) { return name.substr(0, name.find(' ')); }

}  // namespace

Bytes withCameraExif(const Bytes& jpeg, const CameraShot& shot) {
  if (jpeg.size() < 2 || jpeg[0] != 0xff || jpeg[1] != 0xd8) return jpeg;
  std::string date = exifDate(shot.taken);
  // `ifd` writes entries in the order given, and TIFF wants them ascending by tag, so keep both
  // lists sorted.
  std::vector<Entry> exifEntries{ascii(0x9003, date), long32(0xa002, static_cast<std::uint32_t>(shot.width)),
                                 long32(0xa003, static_cast<std::uint32_t>(shot.height))};
  std::vector<Entry> tiffEntries{ascii(0x010f, makeOf(shot.deviceName)), ascii(0x0110, shot.deviceName),
                                 short16(0x0112, 1), ascii(0x0132, date), long32(0x8769, 0)};
  // The Exif IFD follows IFD0, whose size does not depend on the pointer's value.
  std::uint32_t exifOffset = 8 + static_cast<std::uint32_t>(ifd(tiffEntries, 8).size());
  // Replaces the placeholder 0, so the pointer must remain the last entry.
  tiffEntries.back() = long32(0x8769, exifOffset);
  Bytes tiff{'I', 'I', 42, 0};
  put32(tiff, 8);
  Bytes first = ifd(tiffEntries, 8), second = ifd(exifEntries, exifOffset);
  tiff.insert(tiff.end(), first.begin(), first.end());
  tiff.insert(tiff.end(), second.begin(), second.end());

  Bytes out{0xff, 0xd8, 0xff, 0xe1};
  // Counts its own two bytes, the six of the Exif mark and the TIFF data, but not the marker. It
  // goes high byte first, unlike the TIFF data: 200 bytes give 208, written 00 d0.
  std::uint32_t length = 2 + 6 + static_cast<std::uint32_t>(tiff.size());
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.push_back(static_cast<std::uint8_t>(length));
  // The explicit length keeps the two zeros, at which the string would otherwise end.
  for (char c : std::string("Exif\0\0", 6)) out.push_back(static_cast<std::uint8_t>(c));
  out.insert(out.end(), tiff.begin(), tiff.end());
  // Skips the start marker, already written above.
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// Uses the same date and maker helpers as the segment, so both agree.
Object cameraProperties(const CameraShot& shot) {
  std::string date = exifDate(shot.taken);
  Object tiff, exif, properties;
  tiff.set("Make", makeOf(shot.deviceName));
  tiff.set("Model", shot.deviceName);
  tiff.set("DateTime", date);
  exif.set("DateTimeOriginal", date);
  exif.set("PixelXDimension", shot.width);
  exif.set("PixelYDimension", shot.height);
  properties.set("{TIFF}", std::move(tiff));
  properties.set("{Exif}", std::move(exif));
  properties.set("Orientation", 1);
  return properties;
}

}  // namespace vyr::gtk
