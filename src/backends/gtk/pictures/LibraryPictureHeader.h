#pragma once
// What the header of a file in the photo library says, read without decoding its picture.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "base/Expected.h"

namespace vyr::gtk {

struct LibraryPictureHeader {
  std::string mimeType;   // "image/jpeg", "image/png", "image/webp", "image/heic" or "image/heif"
  std::string extension;  // "JPG", "PNG", "WEBP", "HEIC" or "HEIF", as asset URLs name the kind
  int width = 0, height = 0;
  std::optional<std::int64_t> taken;  // from the Exif data, where there is some
  // The Exif orientation of a WebP file, which the toolkit's loader does not apply (JPEG's does;
  // HEIF files are turned by their own boxes); 1 for every other file.
  int exifOrientation = 1;
};

// `start`: the file's first bytes (the Exif block of a JPEG or WebP file is within them). Fails,
// with the reason, for a file that is no picture of a kind the library takes.
Expected<LibraryPictureHeader> readLibraryPictureHeader(const std::filesystem::path& file,
                                                        std::span<const std::uint8_t> start);

}  // namespace vyr::gtk
