#pragma once
// The arguments of `veyra run APP_DIR [URL|FILE] [options]`.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Expected.h"
#include "base/Url.h"

namespace vyr {

struct RunOptions {
  std::filesystem::path appDir;
  std::optional<std::filesystem::path> screenshot;
  bool exitAfterLoad = false;
  std::optional<double> exitAfterSeconds;
  bool inspect = false;
  // A phone-like window by default.
  int width = 390;
  int height = 844;
  bool sizeGiven = false;  // --size wins over the size the user left the window at
  // A URL or file after the app folder: opened by the app, or by its running instance.
  std::optional<std::string> open;
  bool newInstance = false;
  std::optional<std::filesystem::path> logFile;
  // Writes the session as a scenario there, for `veyra sim` to replay (docs/scenarios.md).
  std::optional<std::filesystem::path> record;
  // Folders outside the app that the pages' file URLs may reach too: for development only,
  // unsafe (a page, or a script injected into it, reads all they hold). Absolute paths.
  std::vector<std::filesystem::path> unsafeAllowedFolders;
  // `veyra dev`: the inspector on, www/ watched and the page reloaded on a change, and
  // optionally a dev server's URL (http or https) in place of the start page.
  bool development = false;
  std::optional<Url> developmentServer;
  // WebDriver automation allowed for this run (a driver starts it so).
  bool automation = false;
  // The app's home folder for this run. Unset: the user's, or for an automated run a scratch
  // folder of its own, removed at its end, so tests never touch the user's data.
  std::optional<std::filesystem::path> home;
};

// The words after "run", or one line saying what is wrong. An app folder must hold config.xml.
Expected<RunOptions> parseRunOptions(const std::vector<std::string>& words);
// The words after "dev": those of "run", and --url URL.
Expected<RunOptions> parseDevOptions(const std::vector<std::string>& words);

}  // namespace vyr
