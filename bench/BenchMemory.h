#pragma once
// Resident memory of this process or another of the benchmark's (Linux), for the benchmarks
// that print memory figures.
#include <fstream>
#include <string>

namespace vyr::bench {

// Kilobytes of a line of /proc/<process>/status ("VmRSS", "VmHWM"); -1 when unreadable.
inline long statusKilobytes(const std::string& key, const std::string& process = "self") {
  std::ifstream status("/proc/" + process + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

// Starts the high-water mark (VmHWM) afresh from the current resident set; false when the
// kernel does not allow it (before Linux 4.0).
inline bool resetPeak(const std::string& process = "self") {
  return static_cast<bool>(std::ofstream("/proc/" + process + "/clear_refs") << "5");
}

}  // namespace vyr::bench
