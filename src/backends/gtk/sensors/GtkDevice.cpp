#include "backends/gtk/sensors/GtkDevice.h"

#include <sys/utsname.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

namespace vyr::gtk {
namespace {

// The first line of a file, trimmed; "" when it cannot be read.
std::string firstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  auto end = line.find_last_not_of(" \t\r\n");
  return end == std::string::npos ? "" : line.substr(0, end + 1);
}

// "de_DE.UTF-8" is "de_DE"; the C locale is "en_US_POSIX", as phone systems name it.
std::string localeOfEnvironment() {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string s = v;
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") return "en_US_POSIX";
    return s;
  }
  return "en_US_POSIX";
}

}  // namespace

GtkDevice::GtkDevice(platform::Rect screen) : screen_(screen), locale_(localeOfEnvironment()) {
  struct utsname names {};
  uname(&names);
  release_ = names.release;
  manufacturer_ = firstLine("/sys/class/dmi/id/sys_vendor");
  model_ = firstLine("/sys/class/dmi/id/product_name");
  if (model_.empty()) model_ = names.machine;
  if (manufacturer_.empty()) manufacturer_ = "unknown";
}

}  // namespace vyr::gtk
