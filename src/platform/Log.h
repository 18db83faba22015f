#pragma once
#include <initializer_list>
#include <string_view>

#include "base/Format.h"

namespace vyr::platform {

// The platform log: one line per event.
class Log {
 public:
  virtual ~Log() = default;
  virtual void write(std::string_view line) = 0;
};

}  // namespace vyr::platform

namespace vyr {
// Formats with the system's %-formats and writes one line to the installed platform's log.
void logLine(std::string_view fmt, std::initializer_list<FormatArg> args = {});
}  // namespace vyr
