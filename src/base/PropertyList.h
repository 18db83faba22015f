#pragma once
// XML property lists: read into Values (dict → Object, array → Array, string, integer, real,
// true/false → Bool, data → Bytes, date → Double seconds since the reference date) and written back.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr {

// The top-level value, or why there is none and where in the text reading stopped. Never loads
// external entities; bounded on entity bombs and on nesting (at most 512 arrays and
// dictionaries inside one another).
Expected<Value> parsePropertyList(std::string_view xml);
Expected<Value> readPropertyListFile(const std::filesystem::path& file);

// None when the value has no property-list form: a null, a text that is not UTF-8 or holds a
// character XML cannot carry, or nesting deeper than a reader accepts.
[[nodiscard]] std::optional<std::string> writePropertyList(const Value& value);
// Writes through a temporary file and a rename, so a crash never leaves half a file. False when
// the value has no property-list form or the file cannot be written.
[[nodiscard]] bool writePropertyListFile(const std::filesystem::path& file, const Value& value);

}  // namespace vyr
