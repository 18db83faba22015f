#pragma once
// The desktop's photo album: the user's XDG Pictures folder (else ~/Pictures). A picture goes
// in under a name no file has, written completely before it appears there.
#include <filesystem>
#include <optional>
#include <string>

#include "base/Value.h"

namespace vyr::gtk {

std::filesystem::path picturesFolder();
// The path of the new file, or none with the reason.
std::optional<std::filesystem::path> addPicture(const std::filesystem::path& folder, const Bytes& bytes, std::string& why);

}  // namespace vyr::gtk
