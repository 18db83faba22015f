/*
 * Compares version texts number by number from the left and stops at the first difference.
 */
#include "platform/Device.h"

#include <cstdlib>

namespace vyr::platform {

int compareVersions(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    auto component = [](const std::string& s, std::size_t& pos) {
      long long v = 0;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') v = v * 10 + (s[pos++] - '0');
      while (pos < s.size() && (s[pos] < '0' || s[pos] > '9')) ++pos;
      return v;
    };
    // A text that has run out yields 0, so "9" equals "9.0".
    long long x = component(a, i), y = component(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace vyr::platform
