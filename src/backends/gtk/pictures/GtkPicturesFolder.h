#pragma once
// The desktop's photo album: the user's XDG Pictures folder (else ~/Pictures). A picture goes
// in under a name no file has, written completely before it appears there.
#include <filesystem>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr::gtk {

std::filesystem::path picturesFolder();
// The path of the new file, or why there is none.
Expected<std::filesystem::path> addPicture(const std::filesystem::path& folder, const Bytes& bytes);

}  // namespace vyr::gtk
