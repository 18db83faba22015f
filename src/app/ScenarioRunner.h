#pragma once
// Plays a plain-text scenario against an app folder on the simulated platform and writes a
// transcript: the platform log, the scripts evaluated in the page, what reached the page and
// the loads. The format is described in docs/scenarios.md.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "base/Expected.h"

namespace vyr {

// Fails with the first line the runner could not play, with its number.
Expected<void> runScenario(const std::filesystem::path& appDir, std::istream& scenario, std::ostream& transcript);

}  // namespace vyr
