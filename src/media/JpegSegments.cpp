#include "media/JpegSegments.h"

#include <algorithm>

namespace vyr::media {
namespace {
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};

// These markers have no length field; reading one would take the following bytes for a length and
// lose the walk's place.
bool standsAlone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }
}  // namespace

std::optional<std::vector<JpegSegment>> jpegHeaderSegments(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != kStartOfImage) return std::nullopt;
  std::vector<JpegSegment> segments;
  std::size_t pos = 2;
  while (pos + 1 < jpeg.size() && jpeg[pos] == 0xFF) {
    // Any number of FF fill bytes may come before a marker.
    while (pos < jpeg.size() && jpeg[pos] == 0xFF) ++pos;
    if (pos >= jpeg.size()) break;
    std::uint8_t marker = jpeg[pos++];
    if (marker == kStartOfScan || marker == kEndOfImage || marker == 0x00) break;
    if (standsAlone(marker)) continue;
    if (pos + 2 > jpeg.size()) break;
    std::size_t length = (std::size_t{jpeg[pos]} << 8) | jpeg[pos + 1];
    // The length counts its own two bytes but not the marker, so 00 08 means six payload bytes and
    // a segment size of 10. A value below 2 is impossible.
    if (length < 2 || pos + length > jpeg.size()) break;
    // Fill bytes before the marker belong to no segment; the segment starts at its own FF.
    segments.push_back({marker, pos - 2, length + 2});
    pos += length;
  }
  return segments;
}

std::size_t jpegScanCount(std::span<const std::uint8_t> jpeg) {
  std::size_t scans = 0, pos = 2;
  while (pos + 1 < jpeg.size()) {
    if (jpeg[pos] != 0xFF) {
      // A scan's coded data, or stray bytes that the decoder skips too.
      pos = static_cast<std::size_t>(std::find(jpeg.begin() + pos, jpeg.end(), 0xFF) - jpeg.begin());
      continue;
    }
    std::uint8_t marker = jpeg[pos + 1];
    // Fill bytes, stuffed zeros and restart markers belong to the data around them.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    pos += 2;
    if (marker == 0x00 || standsAlone(marker)) continue;
    if (marker == kEndOfImage) break;
    if (pos + 2 > jpeg.size()) break;
    std::size_t length = (std::size_t{jpeg[pos]} << 8) | jpeg[pos + 1];
    if (length < 2) break;
    if (marker == kStartOfScan) ++scans;
    pos += length;
  }
  return scans;
}

bool isExifSegment(std::span<const std::uint8_t> jpeg, const JpegSegment& segment) {
  // The size check comes first so that the comparison cannot run past a short payload.
  if (segment.marker != kApp1 || segment.payloadSize() < sizeof kExifSignature) return false;
  return std::equal(std::begin(kExifSignature), std::end(kExifSignature), jpeg.begin() + segment.payloadOffset());
}

std::optional<std::span<const std::uint8_t>> exifPayload(std::span<const std::uint8_t> jpeg) {
  auto segments = jpegHeaderSegments(jpeg);
  if (!segments) return std::nullopt;
  for (const JpegSegment& s : *segments) {
    if (isExifSegment(jpeg, s)) return jpeg.subspan(s.payloadOffset(), s.payloadSize());
  }
  return std::nullopt;
}

}  // namespace vyr::media
