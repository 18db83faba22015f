/*
 * Plays the page's end of the bridge by comparing script text with the forms the host sends,
 * without a script engine. Scripts come in through evaluate; those wrapped for eval-and-fetch are
 * unwrapped and handed to runInner, and both share handleCallbackScript. Callback and
 * eval-and-fetch entries return the queued commands as their value, so commands that a test hook
 * queues while a callback is handled travel back in the same answer. What matches no known form is
 * recorded and offered to onScript.
 */
#include "backends/sim/SimPage.h"

#include "base/Json.h"
#include "base/Text.h"

namespace vyr::sim {
namespace {

// These are compared character by character, odd spelling included: a script that strays from them
// in one space is taken for an unknown one.
constexpr std::string_view kFetch = "veyra.require('veyra/exec').nativeFetchMessages()";
constexpr std::string_view kCallback = "veyra.require('veyra/exec').nativeCallback(";
constexpr std::string_view kEvalPrefix = "try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){";
constexpr std::string_view kEvalSuffix = "})}catch(e){console.log('exeption nativeEvalAndFetch : '+e);};";
constexpr std::string_view kDocEvent = "veyra.fireDocumentEvent('";
constexpr std::string_view kRotate = "window.shouldRotateToOrientation && window.shouldRotateToOrientation(";
constexpr std::string_view kOpenUrl = "if (typeof handleOpenURL === 'function') { handleOpenURL(";
// The form that waits for deviceready is handled like the direct one: its URL is recorded at once,
// with no event needed.
constexpr std::string_view kOpenUrlOnReady =
    "document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { handleOpenURL(";
constexpr std::string_view kSetToken = "window.__veyraLoadToken=";

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

// The text of a double-quoted script literal at the start of `s` (escapes resolved as a
// script engine would for the ones the host writes).
std::optional<std::string> readQuoted(std::string_view s) {
  if (s.empty() || s[0] != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return out;
    // A backslash as the very last character has nothing to escape; it is kept, and the text then
    // ends as unterminated.
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      // Two hex digits make one byte: \x41 gives A. The index stops on the last digit because the
      // loop steps past it. With too few characters left the escape is dropped.
      case 'x':
        if (i + 2 < s.size()) {
          out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
          i += 2;
        }
        break;
      case 'u':
        if (i + 4 < s.size()) {
          unsigned cp = static_cast<unsigned>(std::stoi(std::string(s.substr(i + 1, 4)), nullptr, 16));
          i += 4;
          if (cp < 0x80) out += static_cast<char>(cp);
          else if (cp < 0x800) out += static_cast<char>(0xC0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 63));
          else
            out += static_cast<char>(0xE0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 63)),
                out += static_cast<char>(0x80 | (cp & 63));
        }
        break;
      // Covers the escaped quote and backslash, which stand for themselves.
      default: out += e;
    }
  }
  return std::nullopt;  // unterminated: a script the page could not even parse
}

}  // namespace

void SimPage::queueCommand(const Value& callbackId, const std::string& service, const std::string& action,
                           Array arguments) {
  // The order callback id, service, action, arguments is the wire form of a command; the host
  // reads it by position.
  queued_.push_back(Value(Array{callbackId, Value(service), Value(action), Value(std::move(arguments))}));
}

std::string SimPage::takeQueuedBatch() {
  if (queued_.empty()) return "";
  // The queue is moved into the batch and then cleared, since a moved-from array has no promised
  // content. If encoding fails the answer is empty and the commands are gone.
  auto text = encodeJson(Value(std::move(queued_)));
  queued_.clear();
  return text.value_or("");
}

// Records and test hooks survive this. The state stays "loading" until a test sets readyState, as
// nothing in this class moves it on.
void SimPage::resetForNewDocument() {
  queued_.clear();
  loadToken_.reset();
  readyState = "loading";
}

// Touches only the records: queued commands, load token and ready state stay.
void SimPage::forgetHistory() {
  callbacks_.clear();
  documentEvents_.clear();
  console_.clear();
  handledOpenUrls_.clear();
  otherScripts_.clear();
}

// Splits from both ends because the message may hold commas itself: for 'cb7',1,{"a":1,"b":2},0
// the first comma after the id ends the status, the last one starts the keep flag, and all between
// is the message. False means the script has another form and nothing was recorded.
bool SimPage::handleCallbackScript(std::string_view script) {
  // nativeCallback('ID',STATUS,MESSAGE,KEEP)
  if (!startsWith(script, kCallback) || !endsWith(script, ")")) return false;
  std::string_view body = script.substr(kCallback.size(), script.size() - kCallback.size() - 1);
  if (body.size() < 2 || body[0] != '\'') return false;
  auto idEnd = body.find('\'', 1);
  if (idEnd == std::string_view::npos || idEnd + 1 >= body.size() || body[idEnd + 1] != ',') return false;
  PageCallback cb;
  cb.callbackId = std::string(body.substr(1, idEnd - 1));
  std::string_view rest = body.substr(idEnd + 2);
  auto statusEnd = rest.find(',');
  auto keepStart = rest.rfind(',');
  // A single comma means that the message or the keep flag is absent.
  if (statusEnd == std::string_view::npos || keepStart == statusEnd) return false;
  cb.status = static_cast<int>(textLongLongValue(rest.substr(0, statusEnd)));
  cb.messageJson = std::string(rest.substr(statusEnd + 1, keepStart - statusEnd - 1));
  cb.keepCallback = textLongLongValue(rest.substr(keepStart + 1)) != 0;
  // The text (null) becomes a null value, which a test can tell from no value at all, the sign of
  // a message that did not parse.
  cb.message = cb.messageJson == "(null)" ? std::optional<Value>(Value()) : parseJson(cb.messageJson).asOptional();
  // Stored before the hook runs, so the hook already finds it in callbacks().
  callbacks_.push_back(cb);
  if (onCallback) onCallback(callbacks_.back());
  return true;
}

std::string SimPage::runInner(std::string_view script) {
  // A throwing script leaves only its console line; it is not recorded or run further, but
  // evaluate still returns the queue, as the real catch block would allow.
  if (throws && throws(script)) {
    console_.push_back("exeption nativeEvalAndFetch : Error: " + std::string(script));
    return "";
  }
  if (startsWith(script, kDocEvent)) {
    auto end = script.find('\'', kDocEvent.size());
    // Keeps the event name alone, up to the closing quote: a script firing 'pause' is recorded as
    // pause.
    documentEvents_.emplace_back(script.substr(kDocEvent.size(), end - kDocEvent.size()));
    return "";
  }
  if (handleCallbackScript(script)) return "";
  otherScripts_.emplace_back(script);
  if (onScript) return onScript(script).value_or("");
  return "";
}

std::string SimPage::evaluate(std::string_view script) {
  if (script == kFetch) return takeQueuedBatch();
  if (script == "document.readyState") return readyState;
  if (script == "location.href") return locationHref;
  if (script == "navigator.userAgent") return userAgent;
  if (script == "window.__veyraLoadToken") return loadToken_.value_or("");
  if (startsWith(script, kSetToken)) {
    // Everything after the equals sign is kept as written, with any quotes, and later probes
    // return the same text.
    loadToken_ = std::string(script.substr(kSetToken.size()));
    return *loadToken_;
  }
  if (startsWith(script, kRotate)) {
    if (!shouldRotateToOrientation) return "";
    auto answer = shouldRotateToOrientation(static_cast<long>(textLongLongValue(script.substr(kRotate.size()))));
    // An empty answer means the page has no such function or gave no value, which differs from an
    // explicit "false".
    if (!answer) return "";
    return *answer ? "true" : "false";
  }
  if (startsWith(script, kOpenUrlOnReady) || startsWith(script, kOpenUrl)) {
    auto prefix = startsWith(script, kOpenUrlOnReady) ? kOpenUrlOnReady : kOpenUrl;
    // Without the handler the URL is dropped unrecorded, as the script's own typeof test would do.
    if (definesHandleOpenUrl)
      if (auto url = readQuoted(script.substr(prefix.size()))) handledOpenUrls_.push_back(*url);
    return "";
  }
  if (handleCallbackScript(script)) return takeQueuedBatch();
  if (startsWith(script, kEvalPrefix) && endsWith(script, kEvalSuffix)) {
    // The inner script's value is discarded, since the entry's value is the command batch.
    runInner(script.substr(kEvalPrefix.size(), script.size() - kEvalPrefix.size() - kEvalSuffix.size()));
    return takeQueuedBatch();
  }
  otherScripts_.emplace_back(script);
  if (onScript) return onScript(script).value_or("");
  return "";
}

}  // namespace vyr::sim
