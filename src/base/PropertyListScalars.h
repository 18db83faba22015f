#pragma once
// The texts inside a property list's scalar elements, shared by its reader and writer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vyr::plist {

// Arrays and dictionaries nest at most this deep, so that reading, comparing, writing and
// destroying a value never recurse without bound.
constexpr std::size_t kMaxDepth = 512;

inline bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Decimal or 0x-hexadecimal with an optional sign, blanks around; none outside 64 bits.
std::optional<std::int64_t> parseInteger(std::string_view text);
// A decimal number, "nan", "inf", "infinity" (any case, optional sign), blanks around.
std::optional<double> parseReal(std::string_view text);
// Exact round trip through parseReal.
std::string formatReal(double value);
// ISO 8601 "YYYY-MM-DD[THH:MM:SS[.fff]][Z|+HH:MM|-HH:MM]" (UTC when no zone is given), as
// seconds since 2001-01-01T00:00:00Z.
std::optional<double> parseDate(std::string_view text);

}  // namespace vyr::plist
