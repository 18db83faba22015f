#pragma once
// Text helpers shared by every layer.
#include <string>
#include <string_view>

namespace vyr {

// Full Unicode lower-casing (root locale), as the platform's lowercaseString.
std::string toLower(std::string_view text);
bool isValidUtf8(std::string_view text);
// A script string literal in double quotes that stays one literal whatever the text holds:
// quotes, backslashes, line breaks, U+2028/U+2029 and "</script>" are escaped.
std::string scriptStringLiteral(std::string_view text);
// The text with &, <, >, " and ' written as character references, for HTML or XML text and
// attribute values.
std::string escapeMarkup(std::string_view text);
// Reads a preference as a boolean: true when, after leading white space, an optional sign and
// leading zeros, the first character is Y, y, T, t or 1-9.
bool textBoolValue(std::string_view text);
// The leading decimal floating-point number of the text, 0 when there is none.
double textDoubleValue(std::string_view text);
// The leading decimal integer: optional blanks and sign, then digits; 0 when none; saturates.
long long textLongLongValue(std::string_view text);

}  // namespace vyr
