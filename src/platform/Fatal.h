#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vyr::platform {

// Where a fatal assertion was raised. The standard library's source_location is not usable
// with every compiler this project builds with (clang 14 on libstdc++ 12 lacks its builtin);
// the builtins below exist in both gcc and clang.
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                                          std::uint_least32_t line = __builtin_LINE()) noexcept {
    return SourceLocation(file, function, line);
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }

 private:
  constexpr SourceLocation(const char* file, const char* function, std::uint_least32_t line)
      : file_(file), function_(function), line_(line) {}
  const char* file_;
  const char* function_;
  std::uint_least32_t line_;
};

// A fatal assertion of the system. It is logged with its source location and thrown, so that
// start-up stops; the program's entry point reports it and exits, tests catch it.
class FatalAssertion : public std::runtime_error {
 public:
  FatalAssertion(std::string message, SourceLocation where);
  const SourceLocation& where() const { return where_; }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
  SourceLocation where_;
};

[[noreturn]] void fatalAssertion(std::string message, SourceLocation where = SourceLocation::current());

}  // namespace vyr::platform
