#pragma once
// Plays a plain-text scenario against an app folder on the simulated platform and writes a
// transcript: the platform log, the scripts evaluated in the page, what reached the page and
// the loads. The format is described in docs/scenarios.md.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "base/Expected.h"

namespace vyr {

struct ScenarioOptions {
  // Where the files the scenario names lie (a picked picture's): the scenario's own folder.
  std::filesystem::path folder = ".";
  // Compare every answer the page receives with the one the scenario recorded.
  bool check = false;
};

// Fails with the first line the runner could not play, with its number, or, with `check`, at
// the first answer that differs from the recorded one, naming the command and both answers.
Expected<void> runScenario(const std::filesystem::path& appDir, std::istream& scenario, std::ostream& transcript,
                           const ScenarioOptions& options = {});

}  // namespace vyr
