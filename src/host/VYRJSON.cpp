/*
 * Wraps the JSON and base64 functions for the host and logs failures of the JSON ones. Those
 * return none on failure, so callers need not log the error again. Both parsing functions go
 * through parseLogged and differ only in whether a bare value is allowed at the top level.
 */
#include "host/VYRJSON.h"

#include "base/Base64.h"
#include "base/Json.h"
#include "platform/Log.h"

namespace vyr {
namespace {

std::optional<Value> parseLogged(std::string_view text, bool fragmentAllowed) {
  JsonError error;
  std::optional<Value> value = parseJson(text, &error);
  // A text such as `5` parses without error but is dropped here unless fragments are allowed; the
  // parser reported nothing, so the reason is filled in by hand.
  if (value && !fragmentAllowed && !value->isArray() && !value->isObject()) {
    value.reset();
    error.description = "the top-level value is neither a list nor a map";
  }
  if (!value) logLine("NSString JSONObject error: %@", {error.description});
  return value;
}

}  // namespace

std::optional<std::string> vyr_JSONString(std::span<const Value> list) {
  JsonError error;
  // Lists are written compactly, while maps below use the pretty layout.
  std::optional<std::string> text = encodeJsonList(list, JsonLayout::Compact, &error);
  if (!text) logLine("NSArray JSONString error: %@", {error.description});
  return text;
}

std::optional<std::string> vyr_JSONString(const Object& map) {
  JsonError error;
  // On failure `error` holds the reason, which goes to the log only; the caller just sees none.
  std::optional<std::string> text = encodeJsonMap(map, JsonLayout::Pretty, &error);
  if (!text) logLine("NSDictionary JSONString error: %@", {error.description});
  return text;
}

std::optional<Value> vyr_JSONObject(std::string_view text) { return parseLogged(text, false); }

std::optional<Value> vyr_JSONFragment(std::string_view text) { return parseLogged(text, true); }

std::string vyr_base64EncodedString(std::span<const std::uint8_t> bytes) { return base64Encode(bytes); }

Bytes vyr_dataFromBase64String(std::string_view text) { return base64Decode(text); }

}  // namespace vyr
