#pragma once
// The temporary picture files that the camera and the multi-image picker answer with:
// "vyr_photo_NNN.<extension>" in the platform's temporary folder. Both services draw from one
// sequence of names, so the camera's cleanup removes the files of both.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr {

inline constexpr std::string_view kPictureFilePrefix = "vyr_photo_";

// The platform's temporary folder, standardized.
std::string temporaryFolder();
// The first name, counting from 1 with at least three digits, that no file takes yet.
std::string tempFilePath(std::string_view extension);
// Writes through a new sibling file and a rename, so that nobody ever reads half a picture.
// Fails with the description of what went wrong.
Expected<void> writeAtomically(const std::string& path, const Bytes& bytes);

}  // namespace vyr
