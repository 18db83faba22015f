#pragma once
// The `veyra` command's words: which command, or help, or the version; and the help texts.
#include <optional>
#include <string>
#include <vector>

namespace vyr {

// Exit statuses of the `veyra` command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command ran and failed (the app's start page too)
inline constexpr int kExitUsage = 2;   // the command line is wrong: unknown command or option, bad argument

struct CommandInfo {
  std::string name;
  std::string arguments;  // after the name: "APP_DIR [options]"
  std::string summary;    // one line
  std::string details;    // lines of options and notes, or ""
};

const std::vector<CommandInfo>& commands();
const CommandInfo* findCommand(const std::string& name);

// "veyra" followed by the summary of every command and the exit statuses.
std::string generalHelp();
// "usage: veyra NAME ARGUMENTS", the summary and the details.
std::string commandHelp(const CommandInfo& command);
std::string versionText();

struct CommandLine {
  enum class Kind { Run, Help, Version, Unknown, Missing };
  Kind kind = Kind::Missing;
  const CommandInfo* command = nullptr;  // Run, and Help for one command
  std::vector<std::string> arguments;    // Run: the words after the command's name
  std::string word;                      // Unknown: the word that names no command
};

// The words after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& words);

}  // namespace vyr
