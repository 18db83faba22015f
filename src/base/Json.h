#pragma once
// JSON text to Values and back. Parsing keeps map order, turns duplicate keys into the last
// value (at the place of the first), reads integers that fit in 64 signed bits as Integer and
// every other number as Real, rejects invalid UTF-8 and nesting deeper than kMaxJsonDepth, and
// reads an escaped half of a surrogate pair as U+FFFD.
// Encoding fails on byte buffers (they have no JSON form) and on nesting deeper than
// kMaxJsonDepth, writes NaN and infinities as null and numbers in their shortest form that reads
// back exactly; text that is not valid UTF-8 has each bad sequence replaced by one U+FFFD.
#include <span>
#include <string>
#include <string_view>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr {

inline constexpr int kMaxJsonDepth = 512;

// Pretty: one member per line, indented by two spaces, "key": value. "/" is never escaped;
// U+2028 and U+2029 always are, so that the text stays one line inside a script.
enum class JsonLayout { Compact, Pretty };

// A failure's reason says what is wrong with the text.
Expected<Value> parseJson(std::string_view text);
// The largest document the calling thread's reader keeps buffers for between documents.
std::size_t jsonReaderCapacity();
Expected<std::string> encodeJson(const Value& value, JsonLayout layout = JsonLayout::Compact);
// The same for a list given by its members and for a map, without copying them into a Value.
Expected<std::string> encodeJsonList(std::span<const Value> members, JsonLayout layout = JsonLayout::Compact);
Expected<std::string> encodeJsonMap(const Object& map, JsonLayout layout = JsonLayout::Compact);

}  // namespace vyr
