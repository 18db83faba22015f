#pragma once
// Queue and default-value access on the bridge's lists, and the small map readings offered to
// services. None of them fails: missing entries and values of the wrong kind give the default.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/Value.h"

namespace vyr {

// The first element, or nullptr when the list is empty.
const Value* queueHead(const Array& queue);
// Removes and gives the first element, or none when the list is empty. Linear in the length of
// the list: a consumer of long lists should keep an index instead.
std::optional<Value> dequeue(Array& queue);
// The same as dequeue: it too takes from the front.
inline std::optional<Value> pop(Array& queue) { return dequeue(queue); }
void enqueue(Array& queue, Value element);

// The element at the index, or the default when the index is past the end or the element is null.
Value objectAtIndex(const Array& list, std::size_t index, Value withDefault);

// True when the map holds a text under the key that equals `value` ignoring letter case.
bool existsValue(const Object& map, std::string_view value, std::string_view forKey);
// The integer of the value under the key: a number's integer part, a text's leading decimal
// integer; the default when the key is absent or its value is neither.
std::int64_t integerValueForKey(const Object& map, std::string_view key, std::int64_t defaultValue);
struct IntegerRange {
  std::int64_t minimum;
  std::int64_t maximum;
};
// As above, then raised to at least the minimum and lowered to at most the maximum (in that
// order, so a range whose minimum passes its maximum gives the maximum). Negative values are
// compared as the signed numbers they are.
std::int64_t integerValueForKey(const Object& map, std::string_view key, std::int64_t defaultValue,
                                IntegerRange withRange);
// When the key has a value, sets each flag that is given to whether the value is a list, the null
// value, a number or a text; flags stay untouched otherwise. Always true.
bool typeValueForKey(const Object& map, std::string_view key, bool* isArray, bool* isNull, bool* isNumber,
                     bool* isString);
bool valueForKeyIsArray(const Object& map, std::string_view key);
bool valueForKeyIsNull(const Object& map, std::string_view key);
bool valueForKeyIsString(const Object& map, std::string_view key);
bool valueForKeyIsNumber(const Object& map, std::string_view key);
// The same values under lower-cased keys; of keys that lower-case alike, the later one's value wins.
Object dictionaryWithLowercaseKeys(const Object& map);

}  // namespace vyr
