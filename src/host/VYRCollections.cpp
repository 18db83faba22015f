/*
 * Takes values in and out of the bridge's lists and maps through free functions that keep no state
 * between calls. The map readings share one pattern: look the key up once, test the kind of value
 * found, and only then read it. The ranged integer reading builds on the plain one and limits
 * whatever that returns.
 */
#include "host/VYRCollections.h"

#include <algorithm>

#include "base/Text.h"

namespace vyr {

const Value* queueHead(const Array& queue) { return queue.empty() ? nullptr : &queue.front(); }

std::optional<Value> dequeue(Array& queue) {
  if (queue.empty()) return std::nullopt;
  Value head = std::move(queue.front());
  queue.erase(queue.begin());
  return head;
}

void enqueue(Array& queue, Value element) { queue.push_back(std::move(element)); }

Value objectAtIndex(const Array& list, std::size_t index, Value withDefault) {
  // The bounds test comes first so that the null test never indexes past the end.
  if (index >= list.size() || list[index].isNull()) return withDefault;
  return list[index];
}

bool existsValue(const Object& map, std::string_view value, std::string_view forKey) {
  const Value* found = map.find(forKey);
  return found && found->isString() && toLower(found->asString()) == toLower(value);
}

std::int64_t integerValueForKey(const Object& map, std::string_view key, std::int64_t defaultValue) {
  const Value* found = map.find(key);
  if (!found) return defaultValue;
  if (found->isNumber()) return found->asInt();
  // A text with no leading digits gives 0 rather than the default: "abc" with default -1 reads as
  // 0.
  if (found->isString()) return textLongLongValue(found->asString());
  return defaultValue;
}

std::int64_t integerValueForKey(const Object& map, std::string_view key, std::int64_t defaultValue,
                                IntegerRange withRange) {
  std::int64_t value = integerValueForKey(map, key, defaultValue);
  // The default is limited too. With {8, 6} a 5 is raised to 8, then lowered to 6; std::clamp
  // would be undefined for such a range.
  return std::min(std::max(value, withRange.minimum), withRange.maximum);
}

bool typeValueForKey(const Object& map, std::string_view key, bool* isArray, bool* isNull, bool* isNumber,
                     bool* isString) {
  if (const Value* found = map.find(key)) {
    if (isArray) *isArray = found->isArray();
    if (isNull) *isNull = found->isNull();
    if (isNumber) *isNumber = found->isNumber();
    if (isString) *isString = found->isString();
  }
  return true;
}

bool valueForKeyIsArray(const Object& map, std::string_view key) {
  const Value* found = map.find(key);
  return found && found->isArray();
}

bool valueForKeyIsNull(const Object& map, std::string_view key) {
  const Value* found = map.find(key);
  return found && found->isNull();
}

bool valueForKeyIsString(const Object& map, std::string_view key) {
  const Value* found = map.find(key);
  return found && found->isString();
}

bool valueForKeyIsNumber(const Object& map, std::string_view key) {
  const Value* found = map.find(key);
  return found && found->isNumber();
}

Object dictionaryWithLowercaseKeys(const Object& map) {
  Object lowered;
  lowered.reserve(map.size());
  // Setting a key that is already there replaces its value: "Name" with 1, then "NAME" with 3,
  // leaves one entry, "name" with 3.
  for (const auto& [key, value] : map) lowered.set(toLower(key), value);
  return lowered;
}

}  // namespace vyr
