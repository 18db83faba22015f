#pragma once
// What the commands that take an app folder (run, dev, package, config, sim) check before
// they start, so that a mistake in the folder reads as one line about that file, not as a
// failure deep inside the host.
#include <filesystem>

#include "base/Expected.h"

namespace vyr {

// The folder is there and holds a config.xml; else why not, with a hint to `veyra create`
// when there is no folder at all.
Expected<void> findAppFolder(const std::filesystem::path& dir);

// Its config.xml, and its Info.plist when it has one, are well-formed: else the file, the line
// and column and the parser's message ("config.xml line 18, column 3: mismatched tag").
Expected<void> checkAppFiles(const std::filesystem::path& dir);

}  // namespace vyr
