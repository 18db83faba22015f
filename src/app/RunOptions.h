#pragma once
// The arguments of `veyra run APP_DIR [URL|FILE] [options]`.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
};

struct RunOptionsParse {
  std::optional<RunOptions> options;
  std::string error;  // one line saying what is wrong, when there are no options
};

// The words after "run". An app folder must hold config.xml.
RunOptionsParse parseRunOptions(const std::vector<std::string>& words);

}  // namespace vyr
