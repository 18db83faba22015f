#include "host/VYRPluginResult.h"

#include <array>
#include <atomic>
#include <span>

#include "base/Format.h"
#include "base/Json.h"
#include "host/VYRJSON.h"
#include "platform/Log.h"

namespace vyr {
namespace {

// A process-wide switch. Relaxed access is enough because no other data is published through it.
std::atomic<bool> gVerbose{false};

// Indexed by the numeric status, so the order here must follow the values of VYRCommandStatus.
constexpr std::array<std::string_view, 10> kStatusTexts = {
    "No result",     "OK",       "Class not found", "Illegal access", "Instantiation error",
    "Malformed url", "IO error", "Invalid action",  "JSON error",     "Error",
};

// The VYRType entry marks the map as a byte buffer; the bytes {0xFF}, for instance, are sent with
// the data "/w==".
Value arrayBufferMap(const Bytes& bytes) {
  return Object{{"VYRType", "ArrayBuffer"}, {"data", vyr_base64EncodedString(bytes)}};
}

// The text between the single quotes of a script string literal. A valid callback id is
// unchanged; anything else is escaped instead of ending the literal.
std::string singleQuotedContent(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Must be unsigned: where char is signed, bytes from 0x80 up would be negative, pass the test
    // for control characters below and index kHex out of range.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      // High digit first, always two of them: a line feed, 0x0A, becomes \x0a.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      // U+2028 and U+2029 end a line, and so the literal, in older script engines.
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // The separator is three bytes, E2 80 A8 or E2 80 A9. The loop steps over one itself, so two
      // are skipped here.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

VYRPluginResult::VYRPluginResult(VYRCommandStatus status, std::optional<Value> message)
    : status_(status), message_(std::move(message)) {}

VYRPluginResult::Pointer VYRPluginResult::initWithStatus(VYRCommandStatus status, std::optional<Value> message) {
  return Pointer(new VYRPluginResult(status, std::move(message)));
}

VYRPluginResult::Pointer VYRPluginResult::init() { return initWithStatus(VYRCommandStatus::NoResult, std::nullopt); }

VYRPluginResult::Pointer VYRPluginResult::resultWithStatus(VYRCommandStatus status) {
  return initWithStatus(status, std::nullopt);
}

VYRPluginResult::Pointer VYRPluginResult::messageAsString(VYRCommandStatus status, std::string text) {
  return initWithStatus(status, Value(std::move(text)));
}

VYRPluginResult::Pointer VYRPluginResult::messageAsArray(VYRCommandStatus status, Array list) {
  return initWithStatus(status, Value(std::move(list)));
}

VYRPluginResult::Pointer VYRPluginResult::messageAsInt(VYRCommandStatus status, std::int32_t number) {
  return initWithStatus(status, Value(number));
}

VYRPluginResult::Pointer VYRPluginResult::messageAsDouble(VYRCommandStatus status, double number) {
  return initWithStatus(status, Value(number));
}

VYRPluginResult::Pointer VYRPluginResult::messageAsBool(VYRCommandStatus status, bool flag) {
  return initWithStatus(status, Value(flag));
}

VYRPluginResult::Pointer VYRPluginResult::messageAsDictionary(VYRCommandStatus status, Object map) {
  return initWithStatus(status, Value(std::move(map)));
}

VYRPluginResult::Pointer VYRPluginResult::messageAsArrayBuffer(VYRCommandStatus status, const Bytes& bytes) {
  return initWithStatus(status, arrayBufferMap(bytes));
}

VYRPluginResult::Pointer VYRPluginResult::messageAsMultipart(VYRCommandStatus status, Array list) {
  // Converts direct members only. Bytes deeper inside a member list or map stay as they are and
  // make the later JSON encoding fail.
  for (Value& member : list)
    if (member.isBytes()) member = arrayBufferMap(member.asBytes());
  return initWithStatus(status, Object{{"VYRType", "MultiPart"}, {"messages", std::move(list)}});
}

VYRPluginResult::Pointer VYRPluginResult::messageToErrorObject(VYRCommandStatus status, std::int32_t code) {
  return initWithStatus(status, Object{{"code", code}});
}

std::optional<std::string> VYRPluginResult::argumentsAsJSON() const {
  // Written as the only member of a list, whose brackets are then dropped: the message's own
  // JSON value, whatever its kind.
  static const Value kNull;
  // Both branches are existing objects, so this binds without a copy, and the static null outlives
  // the span built on it.
  const Value& payload = message_ ? *message_ : kNull;
  std::optional<std::string> text = vyr_JSONString(std::span<const Value>(&payload, 1));
  if (!text) return std::nullopt;
  // The list form is compact, so exactly one character goes at each end: ["a"] becomes "a", and a
  // missing message gives null.
  text->pop_back();
  text->erase(0, 1);
  return text;
}

std::optional<std::string> VYRPluginResult::toJSONString() const {
  Object whole;
  whole.appendUnchecked("status", Value(static_cast<int>(status_)));
  whole.appendUnchecked("message", message_.value_or(Value()));
  whole.appendUnchecked("keepCallback", Value(keepCallback_));
  auto text = encodeJsonMap(whole, JsonLayout::Pretty);
  if (!text) {
    logLine("toJSONString error: %@", {text.error()});
    return std::nullopt;
  }
  if (isVerbose()) logLine("PluginResult:toJSONString - %@", {*text});
  return std::move(text).asOptional();
}

std::string VYRPluginResult::toSuccessCallbackString(std::string_view callbackId) const {
  // The id sits inside single quotes and needs escaping; the JSON text is inserted bare, as the
  // second argument of the call.
  std::string script = format("veyra.callbackSuccess('%@',%@);", {singleQuotedContent(callbackId), toJSONString()});
  if (isVerbose()) logLine("PluginResult toSuccessCallbackString: %@", {script});
  return script;
}

std::string VYRPluginResult::toErrorCallbackString(std::string_view callbackId) const {
  std::string script = format("veyra.callbackError('%@',%@);", {singleQuotedContent(callbackId), toJSONString()});
  if (isVerbose()) logLine("PluginResult toErrorCallbackString: %@", {script});
  return script;
}

void VYRPluginResult::setVerbose(bool verbose) { gVerbose.store(verbose, std::memory_order_relaxed); }

bool VYRPluginResult::isVerbose() { return gVerbose.load(std::memory_order_relaxed); }

std::string_view VYRPluginResult::statusText(VYRCommandStatus status) {
  // A negative status wraps to a huge index, so the one comparison below catches both ends, and an
  // unknown status gives an empty text.
  auto index = static_cast<std::size_t>(status);
  return index < kStatusTexts.size() ? kStatusTexts[index] : std::string_view();
}

}  // namespace vyr
