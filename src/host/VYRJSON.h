#pragma once
// The bridge's JSON text and base64 operations. Failures are logged with the lines that the
// page's developers know and give none; they never throw.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Value.h"

namespace vyr {

// Compact JSON text of a list; logs "NSArray JSONString error: %@" and gives none on failure.
std::optional<std::string> vyr_JSONString(std::span<const Value> list);
// Pretty-printed JSON text of a map; logs "NSDictionary JSONString error: %@" on failure.
std::optional<std::string> vyr_JSONString(const Object& map);
// The value of a JSON text whose top level is a list or a map; anything else, and text that is
// not JSON (invalid UTF-8 and too deep nesting included), logs "NSString JSONObject error: %@".
std::optional<Value> vyr_JSONObject(std::string_view text);
// As vyr_JSONObject, with a bare text, number, boolean or null allowed at the top level.
std::optional<Value> vyr_JSONFragment(std::string_view text);

// Standard base64 without line breaks.
std::string vyr_base64EncodedString(std::span<const std::uint8_t> bytes);
// Lenient: every byte outside the alphabet is skipped; never fails.
Bytes vyr_dataFromBase64String(std::string_view text);

// The second names the same operations answer to.
inline std::optional<std::string> JSONString(std::span<const Value> list) { return vyr_JSONString(list); }
inline std::optional<std::string> JSONString(const Object& map) { return vyr_JSONString(map); }
inline std::optional<Value> JSONObject(std::string_view text) { return vyr_JSONObject(text); }
inline std::optional<Value> JSONFragment(std::string_view text) { return vyr_JSONFragment(text); }
inline std::string base64EncodedString(std::span<const std::uint8_t> bytes) { return vyr_base64EncodedString(bytes); }
inline Bytes dataFromBase64String(std::string_view text) { return vyr_dataFromBase64String(text); }

}  // namespace vyr
