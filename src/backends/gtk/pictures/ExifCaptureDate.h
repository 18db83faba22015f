#pragma once
// When a photo was taken and how it is turned, as its camera wrote it into the file's Exif data.
#include <cstdint>
#include <optional>
#include <span>

namespace vyr::gtk {

// Seconds since the epoch of the Exif original date (else the picture's date), read as this
// machine's local time as cameras write it; none when the bytes hold neither. `jpeg` may be
// only the start of the file: the Exif block is within its first 64 KB.
std::optional<std::int64_t> exifCaptureTime(std::span<const std::uint8_t> jpeg);
// The same from an Exif block itself: its TIFF structure, with or without the "Exif" prefix.
std::optional<std::int64_t> exifBlockCaptureTime(std::span<const std::uint8_t> block);
// The Exif orientation (1 to 8) in an Exif block; none when it holds none.
std::optional<int> exifBlockOrientation(std::span<const std::uint8_t> block);
// The Exif block of a WebP file (its EXIF chunk); `webp` may be only the start of the file.
std::optional<std::span<const std::uint8_t>> webpExifBlock(std::span<const std::uint8_t> webp);

}  // namespace vyr::gtk
