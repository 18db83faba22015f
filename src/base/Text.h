#pragma once
// Text helpers shared by every layer.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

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

// The text with every occurrence of each placeholder replaced by its value, placeholder by
// placeholder in the order given; a value put in is not searched again for the same placeholder.
std::string fillPlaceholders(std::string text,
                             std::initializer_list<std::pair<std::string_view, std::string_view>> placeholders);

// The length of the UTF-8 text in UTF-16 code units (a character beyond U+FFFF counts two),
// counted no further than `atMost`.
std::size_t utf16Length(std::string_view utf8, std::size_t atMost = static_cast<std::size_t>(-1));
// The text for a log line: whole up to `limit` bytes, otherwise its first `limit` bytes (cut
// at a character boundary), an ellipsis and its length, as in "abc... (1048576 bytes)".
std::string boundedForLog(std::string_view text, std::size_t limit = 200);
// FNV-1a of the text as 16 hexadecimal digits: the same text gives the same digits on every
// run and build, for names derived from a text too long or too free to be a name itself.
std::string stableHash(std::string_view text);

}  // namespace vyr
