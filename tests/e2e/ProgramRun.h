#pragma once
// Runs a program to its end, as a shell would, and gives its exit status and what it wrote.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vyr::e2e {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit (killed, or past the time limit)
  std::string out;
  std::string err;
};

// Changes to this program's environment for the one it runs: a name set, or (nullopt) removed.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;
// This program's environment with `changes` made, as NAME=VALUE entries.
std::vector<std::string> changedEnvironment(const EnvironmentChanges& changes);

// `words[0]` is the program (a path, or a name looked up in PATH). Its output goes through
// files in `scratch`; past `seconds` it is killed.
ProgramRun runProgram(const std::vector<std::string>& words, const std::filesystem::path& scratch, double seconds = 30,
                      const EnvironmentChanges& environment = {});

}  // namespace vyr::e2e
