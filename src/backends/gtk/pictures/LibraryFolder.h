#pragma once
// The Pictures folder read as a photo library: its sub-folders are the albums, the folder
// itself the saved photos album, and the pictures are the JPEG, PNG, WebP and HEIF files in
// them. Nothing outside the folder is reached: links that lead out of it are not followed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr::gtk {

struct LibraryPicture {
  std::filesystem::path file;
  std::string mimeType;   // as LibraryPictureHeader.h lists them
  std::string extension;
  std::int64_t date = 0;  // the Exif capture time where there is one, else the modification time
  int exifOrientation = 1;  // to apply to its thumbnail where the toolkit's loader does not
};

// Pictures larger than this are refused from their header, before anything decodes them (a
// small file can claim a picture of gigabytes).
inline constexpr std::int64_t kLibraryMaxPixels = std::int64_t{1} << 26;
inline constexpr int kLibraryMaxSide = 32767;

// The album folders of the library at `root`, by name; hidden folders and links are left out.
std::vector<std::filesystem::path> albumFolders(const std::filesystem::path& root);
// The pictures directly in `folder` (the root or one of its albums), newest first. Files that
// are no picture the library takes, or too large, or links out of `root`, are logged and left out.
std::vector<LibraryPicture> picturesIn(const std::filesystem::path& folder, const std::filesystem::path& root);
// The file's bytes, or the reason when it is gone, unreadable or leads out of `root`.
Expected<Bytes> readLibraryFile(const std::filesystem::path& file, const std::filesystem::path& root);

}  // namespace vyr::gtk
