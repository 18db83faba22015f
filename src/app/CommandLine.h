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

// The name the texts give the program: "veyra", or an app's own host's name (the file it was
// started as), so that its help speaks of the command the user typed.
const std::string& programName();
void setProgramName(std::string name);

// The program's name followed by the summary of every command and the exit statuses.
std::string generalHelp();
// "usage: PROGRAM NAME ARGUMENTS", the summary and the details.
std::string commandHelp(const CommandInfo& command);
// "veyra 1.2.3", or "PROGRAM (veyra 1.2.3)" for an app's own host.
std::string versionText();

struct CommandLine {
  enum class Kind { Run, Help, Version, Unknown, Missing };
  Kind kind = Kind::Missing;
  const CommandInfo* command = nullptr;  // Run, and Help for one command
  std::vector<std::string> arguments;    // Run: the words after the command's name
  std::string word;                      // Unknown: the word that names no command
};

// The word as a shell reads it back: as it is when it holds only letters, digits and ._/+-=:,@%,
// else in single quotes ("My App" gives 'My App'), for the commands the texts suggest.
std::string shellWord(const std::string& word);
// The prefix to give CMake for the installed kit: this program's own when it is installed,
// else the placeholder "<veyra's prefix>".
std::string kitPrefixText();

// The words after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& words);

}  // namespace vyr
