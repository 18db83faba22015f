/*
 * Turns the JSON text of a command batch into commands, dropping bad entries one by one where it
 * can. commandBatchFromJson limits the text, parses it, or cuts it into entries when the whole
 * does not parse, and removes entries that carry too much. commandFromJson then checks the shape
 * of one entry, a list of callback id, service, action and arguments, and builds the command,
 * whose constructor converts wrapped binary arguments. Entries dropped from a batch are logged
 * and, when the caller passes a list, reported with their callback id if one can be found.
 */
#include "host/VYRInvokedUrlCommand.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Json.h"
#include "base/Text.h"
#include "host/VYRJSON.h"
#include "platform/Log.h"

namespace vyr {
namespace {

// The entry's compact JSON, cut when it is long.
std::string abbreviatedJson(const Value& entry) { return boundedForLog(encodeJson(entry).value_or("(not encodable)")); }

// Why the entry cannot be a command, or none when it can.
std::optional<std::string_view> malformation(const Value& entry) {
  if (!entry.isArray()) return "the entry is not a list";
  const Array& fields = entry.asArray();
  // Must come before the indexed checks below. More than four elements are accepted; the rest are
  // ignored.
  if (fields.size() < 4) return "the entry has fewer than four elements";
  if (!fields[0].isString() && !fields[0].isNull()) return "the callback id is neither text nor null";
  if (!fields[1].isString()) return "the service name is not text";
  if (!fields[2].isString()) return "the action name is not text";
  if (!fields[3].isArray()) return "the arguments are not a list";
  return std::nullopt;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the JSON string that starts at `i` (just past its closing quote), or npos.
std::size_t endOfString(std::string_view text, std::size_t i) {
  for (++i; i < text.size(); ++i) {
    // The character after a backslash is stepped over, so the escaped quote in "a\"b" does not end
    // the string.
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i + 1;
  }
  return std::string_view::npos;
}

// The texts of the entries of a JSON list, found by their brackets, quotes and commas alone
// (at any depth, without reading them), or none when the text is no list of that shape.
std::optional<std::vector<std::string_view>> listEntries(std::string_view text) {
  // In [["a",1], {x}] the comma inside the first entry is at depth 1 and does not split; the one
  // after it is at depth 0 and does. The result is ["a",1] and {x}, although {x} is not valid
  // JSON.
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && isBlank(text[i])) ++i;
  };
  skipBlanks();
  if (i >= text.size() || text[i] != '[') return std::nullopt;
  ++i;
  std::vector<std::string_view> entries;
  skipBlanks();
  if (i < text.size() && text[i] == ']') return i + 1 == text.size() ? std::optional(entries) : std::nullopt;
  for (;;) {
    skipBlanks();
    std::size_t start = i;
    std::size_t depth = 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (c == '"') {
        i = endOfString(text, i);
        if (i == std::string_view::npos) return std::nullopt;
        // endOfString points past the closing quote; stepping back one lets the loop's own
        // increment land there, so the next character is not missed.
        --i;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        if (depth == 0) break;
        --depth;
      } else if (c == ',' && depth == 0) {
        break;
      }
    }
    // Running out of text means the list was not closed. An empty entry, as in [1,,2] or [1,],
    // also disqualifies the whole text.
    if (i >= text.size() || i == start) return std::nullopt;
    std::size_t end = i;
    while (end > start && isBlank(text[end - 1])) --end;
    entries.push_back(text.substr(start, end - start));
    if (text[i++] == ']') break;
  }
  skipBlanks();
  // Text after the closing bracket means this was not one list.
  if (i != text.size()) return std::nullopt;
  return entries;
}

// The callback identifier an unreadable entry begins with, when it begins with a text.
std::optional<std::string> leadingText(std::string_view entry) {
  // Index 1 assumes an opening bracket at index 0, which the condition below verifies before
  // anything is taken from the entry.
  std::size_t i = 1;
  while (i < entry.size() && isBlank(entry[i])) ++i;
  if (entry.empty() || entry[0] != '[' || i >= entry.size() || entry[i] != '"') return std::nullopt;
  std::size_t end = endOfString(entry, i);
  if (end == std::string_view::npos) return std::nullopt;
  // The piece includes both quotes and is parsed as JSON so that escapes in the id are decoded.
  // The entry ["cb7", oops] yields cb7.
  auto id = parseJson(entry.substr(i, end - i));
  if (!id || !id->isString()) return std::nullopt;
  return id->asString();
}

bool isInstance(const Value& value, ValueClass valueClass) {
  switch (valueClass) {
    case ValueClass::Text: return value.isString();
    case ValueClass::Number: return value.isNumber();
    case ValueClass::List: return value.isArray();
    case ValueClass::Map: return value.isObject();
    case ValueClass::Data: return value.isBytes();
  }
  return false;
}

// The bytes a value carries, as kMaxCommandBytes counts them; counting stops past `limit`.
std::size_t carriedBytes(const Value& value, std::size_t limit) {
  if (value.isString()) return value.asString().size();
  // Every value other than a string costs 8, plus its contents and, for a map, its keys.
  // ["a",{"k":1}] counts 8 + 1 + (8 + 1 + 8) = 26. Past the limit the result is only a lower
  // bound, good for comparing but not for reporting.
  std::size_t total = 8;
  if (value.isArray()) {
    for (const Value& item : value.asArray())
      if ((total += carriedBytes(item, limit)) > limit) break;
  } else if (value.isObject()) {
    for (const auto& [key, item] : value.asObject())
      if ((total += key.size() + carriedBytes(item, limit)) > limit) break;
  }
  return total;
}

// The commands of the list that carry no more than the bound; the others logged and rejected.
Array withinTheBound(Array commands, std::vector<RejectedCommand>* rejected) {
  auto tooLarge = [](const Value& command) { return carriedBytes(command, kMaxCommandBytes) > kMaxCommandBytes; };
  // The usual batch has no oversized command and is returned whole, without being rebuilt.
  if (std::none_of(commands.begin(), commands.end(), tooLarge)) return commands;
  const std::string reason = format("it carries more than %lu bytes", {static_cast<unsigned long>(kMaxCommandBytes)});
  Array kept;
  for (Value& command : commands) {
    if (!tooLarge(command)) {
      kept.push_back(std::move(command));
      continue;
    }
    std::optional<std::string> callbackId;
    if (command.isArray() && !command.asArray().empty() && command.asArray()[0].isString()) callbackId = command.asArray()[0].asString();
    // Logged before the next line, which moves the id away.
    logLine("ERROR: command %@ rejected: %@", {boundedForLog(callbackId.value_or("(no callback)")), reason});
    if (rejected) rejected->push_back({std::move(callbackId), reason});
  }
  return kept;
}

}  // namespace

VYRInvokedUrlCommand::VYRInvokedUrlCommand(Array arguments, std::optional<std::string> callbackId,
                                           std::string className, std::string methodName)
    : callbackId_(std::move(callbackId)),
      className_(std::move(className)),
      methodName_(std::move(methodName)),
      arguments_(std::move(arguments)) {
  // Runs after the members are set, so every way of building a command goes through the
  // conversion.
  massageArguments();
}

std::optional<VYRInvokedUrlCommand> VYRInvokedUrlCommand::commandFromJson(Value entry) {
  // This check is what permits initFromJson to index and convert the fields without testing them
  // again.
  if (std::optional<std::string_view> reason = malformation(entry)) {
    logLine("ERROR: malformed command %@ rejected: %@", {abbreviatedJson(entry), *reason});
    return std::nullopt;
  }
  return initFromJson(std::move(entry.asArray()));
}

// Requires an entry that passes malformation: at least four elements of the expected kinds. A null
// callback id becomes no id.
VYRInvokedUrlCommand VYRInvokedUrlCommand::initFromJson(Array entry) {
  std::optional<std::string> callbackId;
  if (entry[0].isString()) callbackId = entry[0].asString();
  return initWithArguments(std::move(entry[3].asArray()), std::move(callbackId), entry[1].asString(),
                           entry[2].asString());
}

VYRInvokedUrlCommand VYRInvokedUrlCommand::initWithArguments(Array arguments, std::optional<std::string> callbackId,
                                                             std::string className, std::string methodName) {
  return VYRInvokedUrlCommand(std::move(arguments), std::move(callbackId), std::move(className),
                              std::move(methodName));
}

// Replaces an argument such as {"VYRType":"ArrayBuffer","data":"AQI="} with the bytes decoded from
// its data text. Only the arguments themselves are examined, not values nested inside them, and a
// wrapper whose data is missing or not text stays as it is.
void VYRInvokedUrlCommand::massageArguments() {
  for (Value& argument : arguments_) {
    const Value* type = argument.get("VYRType");
    const Value* data = argument.get("data");
    if (type && type->isString() && type->asString() == "ArrayBuffer" && data && data->isString())
      argument = Value(vyr_dataFromBase64String(data->asString()));
  }
}

std::optional<Value> VYRInvokedUrlCommand::argumentAtIndex(std::size_t index, std::optional<Value> withDefault,
                                                           std::optional<ValueClass> andClass) const {
  if (index >= arguments_.size()) return withDefault;
  const Value& argument = arguments_[index];
  // An explicit null counts as absent, and a value of the wrong class gives the default instead of
  // being converted: the number 5 asked for as Text is not turned into "5".
  if (argument.isNull() || (andClass && !isInstance(argument, *andClass))) return withDefault;
  return argument;
}

std::optional<Array> commandBatchFromJson(std::string_view batchText, std::vector<RejectedCommand>* rejected) {
  // Checked before parsing, so an overlong text costs no parse.
  if (batchText.size() > kMaxBatchBytes) {
    logLine("ERROR: command batch of %lu bytes rejected: it is longer than %lu bytes",
            {batchText.size(), static_cast<unsigned long>(kMaxBatchBytes)});
    return std::nullopt;
  }
  auto batch = parseJson(batchText);
  std::string_view reason = "it is not a JSON list";
  if (batch && batch->isArray()) {
    // Entries are not checked for shape here; that is left to commandFromJson. The result can be
    // an empty list when every entry was too large, which differs from none, the answer for a
    // batch refused as a whole.
    if (!batch->asArray().empty()) return withinTheBound(std::move(batch->asArray()), rejected);
    reason = "it is empty";
  } else {
    // One entry that cannot be read spoils the text as a whole, not the other entries.
    std::optional<std::vector<std::string_view>> entries;
    // Only text that failed to parse is cut up; valid JSON of another kind, such as a map, is
    // refused below.
    if (!batch) entries = listEntries(batchText);
    if (entries) {
      Array commands;
      for (std::string_view entry : *entries) {
        // Each piece is parsed alone. From [["c1","S","a",[]],["c2",oops]] the first entry is
        // kept, and the second is rejected under the callback id c2.
        auto command = parseJson(entry);
        if (command) {
          commands.push_back(std::move(*command));
          continue;
        }
        logLine("ERROR: command %@ rejected: %@", {boundedForLog(entry), command.error()});
        if (rejected) rejected->push_back({leadingText(entry), command.error()});
      }
      // The size bound holds for rescued entries as well. In `rejected`, the unreadable entries
      // therefore come before the oversized ones, whatever their order in the text.
      return withinTheBound(std::move(commands), rejected);
    }
    (void)vyr_JSONObject(batchText);  // logs why the text is no list
  }
  logLine("ERROR: command batch of %lu bytes rejected: %@", {batchText.size(), reason});
  return std::nullopt;
}

}  // namespace vyr
