#pragma once
// The system's %-formats: %@ (a text, "(null)" when absent), %d %i %ld %lld %u %lu %llu %x %X,
// %f %g and %c, with flags, width and precision as printf reads them, and %% for a percent sign.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vyr {

class FormatArg {
 public:
  FormatArg(std::nullptr_t) {}
  FormatArg(std::string_view s) : v_(s) {}
  FormatArg(const std::string& s) : v_(std::string_view(s)) {}
  FormatArg(const char* s) : v_(s ? std::string_view(s) : std::string_view()) { if (!s) v_ = std::monostate{}; }
  FormatArg(const std::optional<std::string>& s) { if (s) v_ = std::string_view(*s); }
  FormatArg(bool b) : v_(static_cast<std::int64_t>(b)) {}
  FormatArg(int i) : v_(static_cast<std::int64_t>(i)) {}
  FormatArg(long i) : v_(static_cast<std::int64_t>(i)) {}
  FormatArg(long long i) : v_(static_cast<std::int64_t>(i)) {}
  FormatArg(unsigned i) : v_(static_cast<std::uint64_t>(i)) {}
  FormatArg(unsigned long i) : v_(static_cast<std::uint64_t>(i)) {}
  FormatArg(unsigned long long i) : v_(static_cast<std::uint64_t>(i)) {}
  FormatArg(double d) : v_(d) {}

  // monostate: an absent text.
  using Storage = std::variant<std::monostate, std::string_view, std::int64_t, std::uint64_t, double>;
  const Storage& storage() const { return v_; }

 private:
  Storage v_;
};

// Formats like the platform's string formatting. Missing arguments format as empty;
// an unknown conversion is copied as written.
std::string format(std::string_view fmt, std::initializer_list<FormatArg> args = {});

}  // namespace vyr
