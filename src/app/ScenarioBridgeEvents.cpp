/*
 * Turns the page's queued commands and the answers to them into one-line scenario events and back,
 * and decides whether a replayed answer matches a recorded one. Fixed fields are single words
 * split at whitespace and the JSON comes last, so it may hold spaces; both readers take that tail
 * through restOf. The comparison parses both messages and walks them together through agree,
 * falling back to plain text equality when either cannot be parsed.
 */
#include "app/ScenarioBridgeEvents.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "base/Base64.h"
#include "base/Json.h"
#include "base/Url.h"

namespace vyr {
namespace {

// Takes the remainder of the line with inner spaces kept and blanks cut from both ends, including
// the carriage return of a CRLF line.
std::string restOf(std::istringstream& words) {
  std::string rest;
  std::getline(words, rest);
  auto b = rest.find_first_not_of(" \t"), e = rest.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : rest.substr(b, e - b + 1);
}

bool isWord(const std::string& text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

// 8-4-4-4-12 hexadecimal digits.
bool looksLikeUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Counting from 0, each dash follows its group: 8, then 8+1+4 = 13, 18 and 23.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool variesByRun(const std::string& key) { return key == "timestamp" || key == "uuid"; }

int kindOf(const Value& v) {
  // One shared value for numbers lets 1 agree with 1.0, whose kinds may differ.
  return v.isNumber() ? -1 : static_cast<int>(v.kind());  // integers, reals and booleans alike
}

bool agree(const Value& recorded, const Value& now, bool byShape) {
  if (kindOf(recorded) != kindOf(now)) return false;
  // The kind has been checked already, so under a timestamp key 100 against 200 agrees but 100
  // against "100" does not.
  if (byShape) return true;
  if (recorded.isString()) {
    const auto &a = recorded.asString(), &b = now.asString();
    if (looksLikeUuid(a) && looksLikeUuid(b)) return true;
    if (a.starts_with("file://") && b.starts_with("file://")) {
      auto ua = Url::parse(a), ub = Url::parse(b);
      // Folders are ignored: /home/u/tmp/photo_001.jpg agrees with /sim/tmp/photo_001.jpg, but not
      // with photo_002.jpg.
      if (ua && ub) return std::filesystem::path(ua->path()).filename() == std::filesystem::path(ub->path()).filename();
    }
    return a == b;
  }
  if (recorded.isNumber()) return recorded.asDouble() == now.asDouble();
  if (recorded.isArray()) {
    const auto &a = recorded.asArray(), &b = now.asArray();
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!agree(a[i], b[i], false)) return false;
    return true;
  }
  if (recorded.isObject()) {
    const auto &a = recorded.asObject(), &b = now.asObject();
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
      const Value* other = b.find(key);
      // With equal sizes, finding each recorded key is enough to prove that both objects have the
      // same keys, in whatever order.
      if (!other || !agree(value, *other, variesByRun(key))) return false;
    }
    return true;
  }
  return recorded == now;
}

Value pageForm(const Value& argument) {
  // Only the argument itself is converted; bytes nested in an array or object are left as they
  // are.
  if (!argument.isBytes()) return argument;
  Object buffer;
  buffer.set("VYRType", Value("ArrayBuffer"));
  buffer.set("data", Value(base64Encode(argument.asBytes())));
  return Value(std::move(buffer));
}

}  // namespace

std::string writeQueuedCommand(const QueuedCommand& command) {
  Array arguments;
  for (const auto& argument : command.arguments) arguments.push_back(pageForm(argument));
  auto json = encodeJson(Value(std::move(arguments)));
  return "page.queue " + command.callbackId.value_or("null") + " " + command.service + " " + command.action + " " +
         (json ? *json : "[]");
}

Expected<QueuedCommand> readQueuedCommand(const std::string& rest) {
  std::istringstream words(rest);
  std::string id, service, action;
  words >> id >> service >> action;
  std::string args = restOf(words);
  // Extraction stops at the first missing word, so an empty action reveals that any of the three
  // is missing.
  if (action.empty()) return fail("page.queue needs a callback id, a service and an action");
  auto parsed = args.empty() ? Expected<Value>(Value(Array{})) : parseJson(args);
  if (!parsed || !parsed->isArray()) return fail("the arguments must be a JSON array");
  return QueuedCommand{id == "null" ? std::nullopt : std::optional<std::string>(id), service, action, parsed->asArray()};
}

std::string writeAnswer(const RecordedAnswer& answer) { return "page.answer " + answerWords(answer); }

std::string answerWords(const RecordedAnswer& answer) {
  return answer.callbackId + " " + std::to_string(answer.status) + " " + (answer.keepCallback ? "1" : "0") + " " + answer.messageJson;
}

Expected<RecordedAnswer> readAnswer(const std::string& rest) {
  std::istringstream words(rest);
  RecordedAnswer answer;
  std::string status, keep;
  words >> answer.callbackId >> status >> keep;
  answer.messageJson = restOf(words);
  // At most three digits and no sign, so std::stoi below can neither throw nor overflow.
  bool statusOk = !status.empty() && status.size() < 4 && status.find_first_not_of("0123456789") == std::string::npos;
  if (!isWord(answer.callbackId) || !statusOk || (keep != "0" && keep != "1") || answer.messageJson.empty())
    return fail("page.answer needs a CALLBACK-ID, a STATUS number, KEEP 0 or 1 and the MESSAGE");
  if (answer.messageJson != "(null)" && !parseJson(answer.messageJson)) return fail("page.answer: the MESSAGE is not JSON");
  answer.status = std::stoi(status);
  answer.keepCallback = keep == "1";
  return answer;
}

bool answerMessagesAgree(const std::string& recordedJson, const std::string& newJson) {
  // Reads (null) as a null value, so it agrees with the JSON text null.
  auto read = [](const std::string& text) { return text == "(null)" ? Expected<Value>(Value()) : parseJson(text); };
  auto recorded = read(recordedJson), now = read(newJson);
  if (!recorded || !now) return recordedJson == newJson;
  return agree(*recorded, *now, false);
}

}  // namespace vyr
