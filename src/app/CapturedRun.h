#pragma once
// Running another program to its end, through no shell, its standard output kept.
#include <string>
#include <vector>

namespace vyr {

struct Captured {
  bool ok = false;  // ran and ended with status 0
  std::string out;
};

// The program's standard output (its errors are dropped). Arguments go to the program as they
// are.
Captured capture(const std::vector<std::string>& words);

}  // namespace vyr
