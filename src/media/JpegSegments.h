#pragma once
// The marker segments of a JPEG file's header, found by following the segment lengths.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vyr::media {

struct JpegSegment {
  std::uint8_t marker = 0;  // the byte after FF: E0 for APP0, E1 for APP1, ...
  std::size_t offset = 0;  // of the FF that starts the segment
  std::size_t size = 0;  // all its bytes: marker, length field and payload
  std::size_t payloadOffset() const { return offset + 4; }
  std::size_t payloadSize() const { return size - 4; }
};

// The segments from after the start-of-image marker up to, not including, the first
// start-of-scan or end-of-image marker, or up to the first segment that does not fit in the
// bytes. None when the bytes do not begin with a start-of-image marker.
std::optional<std::vector<JpegSegment>> jpegHeaderSegments(std::span<const std::uint8_t> jpeg);

// The number of start-of-scan markers, found by following the segment lengths and skipping each
// scan's coded data: what a progressive decoder will read scan by scan until the end of image.
std::size_t jpegScanCount(std::span<const std::uint8_t> jpeg);

// The payload of the first APP1 segment that holds Exif data ("Exif" and two zero bytes first).
std::optional<std::span<const std::uint8_t>> exifPayload(std::span<const std::uint8_t> jpeg);
bool isExifSegment(std::span<const std::uint8_t> jpeg, const JpegSegment& segment);

}  // namespace vyr::media
