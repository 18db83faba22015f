#pragma once
// Where this program's installation is, for the texts that point the user at it: the prefix
// it was installed into (cmake --install), and the guides installed beside it.
#include <filesystem>
#include <optional>
#include <string>

namespace vyr {

// The prefix holding this program as bin/veyra and the kit's CMake package; none when the
// program runs from a build tree.
std::optional<std::filesystem::path> installedPrefix();

// Where the guide NAME (plugins.md, scenarios.md, ...) is for this program: the installed file
// <prefix>/share/doc/veyra/docs/NAME, or docs/NAME of the source tree for a program not installed.
std::string guidePath(const std::string& name);

}  // namespace vyr
