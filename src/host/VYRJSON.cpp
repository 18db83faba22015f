#include "host/VYRJSON.h"

#include "base/Base64.h"
#include "base/Json.h"
#include "platform/Log.h"

namespace vyr {
namespace {

std::optional<Value> parseLogged(std::string_view text, bool fragmentAllowed) {
  auto value = parseJson(text);
  if (value && !fragmentAllowed && !value->isArray() && !value->isObject())
    value = fail("the top-level value is neither a list nor a map");
  if (!value) logLine("NSString JSONObject error: %@", {value.error()});
  return std::move(value).asOptional();
}

}  // namespace

std::optional<std::string> vyr_JSONString(std::span<const Value> list) {
  auto text = encodeJsonList(list, JsonLayout::Compact);
  if (!text) logLine("NSArray JSONString error: %@", {text.error()});
  return std::move(text).asOptional();
}

std::optional<std::string> vyr_JSONString(const Object& map) {
  auto text = encodeJsonMap(map, JsonLayout::Pretty);
  if (!text) logLine("NSDictionary JSONString error: %@", {text.error()});
  return std::move(text).asOptional();
}

std::optional<Value> vyr_JSONObject(std::string_view text) { return parseLogged(text, false); }

std::optional<Value> vyr_JSONFragment(std::string_view text) { return parseLogged(text, true); }

std::string vyr_base64EncodedString(std::span<const std::uint8_t> bytes) { return base64Encode(bytes); }

Bytes vyr_dataFromBase64String(std::string_view text) { return base64Decode(text); }

}  // namespace vyr
