/*
 * Scans /proc for processes whose executable is WebKitWebProcess, and keeps those whose chain of
 * parents leads to this program.
 */
#include "tests/e2e/WebProcesses.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

// The parent of a process, or 0.
pid_t parentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  auto close = line.rfind(')');
  // Also reached when the process has ended and its line is empty; the 0 then stops the caller's
  // climb.
  if (close == std::string::npos) return 0;
  // After the command's closing parenthesis: the state, then the parent.
  std::string state;
  pid_t parent = 0;
  std::istringstream(line.substr(close + 1)) >> state >> parent;
  return parent;
}

}  // namespace

std::vector<pid_t> webProcesses() {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    // An unreadable link gives an empty path instead of an exception, so that process is skipped.
    if (fs::read_symlink(entry.path() / "exe", ec).filename() != "WebKitWebProcess") continue;
    // Climbs through any programs in between, ending without a match at pid 1 or 0.
    for (pid_t p = parentOf(pid); p > 1; p = parentOf(p))
      if (p == ::getpid()) {
        found.push_back(pid);
        break;
      }
  }
  return found;
}

}  // namespace vyr::e2e
