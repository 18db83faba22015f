#pragma once
#include <source_location>
#include <stdexcept>
#include <string>

namespace vyr::platform {

// A fatal assertion of the system. It is logged with its source location and thrown, so that
// start-up stops; the program's entry point reports it and exits, tests catch it.
class FatalAssertion : public std::runtime_error {
 public:
  FatalAssertion(std::string message, std::source_location where);
  const std::source_location& where() const { return where_; }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
  std::source_location where_;
};

[[noreturn]] void fatalAssertion(std::string message, std::source_location where = std::source_location::current());

}  // namespace vyr::platform
