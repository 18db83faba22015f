#pragma once
// The value model that crosses the bridge and fills property lists: JSON's kinds plus byte
// buffers, with insertion-ordered maps and a null that is distinct from "absent".
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vyr {

class Value;
using Bytes = std::vector<std::uint8_t>;
using Array = std::vector<Value>;

// Insertion-ordered map; setting an existing key replaces its value in place.
class Object {
 public:
  using Entry = std::pair<std::string, Value>;
  Object() = default;
  Object(std::initializer_list<Entry> entries);

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  void set(std::string key, Value value);
  bool erase(std::string_view key);

  // Defined below Value: clang instantiates the vector's members here, where Value is incomplete.
  std::size_t size() const;
  bool empty() const;
  void reserve(std::size_t n);
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  // Appends without looking for the key; for builders that already know the keys are new.
  void appendUnchecked(std::string key, Value value);

  bool operator==(const Object& other) const;

 private:
  std::vector<Entry> entries_;
};

class Value {
 public:
  enum class Kind { Null, Boolean, Integer, Real, Text, Data, List, Map };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(vyr::Bytes b) : v_(std::move(b)) {}
  Value(vyr::Array a) : v_(std::move(a)) {}
  Value(vyr::Object o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Boolean; }
  // Booleans are numbers, as the page's JSON reader sees them.
  bool isNumber() const { return kind() == Kind::Boolean || kind() == Kind::Integer || kind() == Kind::Real; }
  bool isString() const { return kind() == Kind::Text; }
  bool isBytes() const { return kind() == Kind::Data; }
  bool isArray() const { return kind() == Kind::List; }
  bool isObject() const { return kind() == Kind::Map; }

  // Numeric readings of any number (0 for non-numbers).
  bool asBool() const;
  std::int64_t asInt() const;
  double asDouble() const;

  // Typed access; precondition: the value is of that kind.
  const std::string& asString() const { return std::get<std::string>(v_); }
  const vyr::Bytes& asBytes() const { return std::get<vyr::Bytes>(v_); }
  const vyr::Array& asArray() const { return std::get<vyr::Array>(v_); }
  vyr::Array& asArray() { return std::get<vyr::Array>(v_); }
  const vyr::Object& asObject() const { return std::get<vyr::Object>(v_); }
  vyr::Object& asObject() { return std::get<vyr::Object>(v_); }

  // Member of a map value; nullptr when this is no map or has no such member.
  const Value* get(std::string_view key) const;
  // The text of a string value, or nullptr.
  const std::string* stringOrNull() const { return std::get_if<std::string>(&v_); }

  bool operator==(const Value& other) const = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, vyr::Bytes, vyr::Array, vyr::Object> v_;
};

inline std::size_t Object::size() const { return entries_.size(); }
inline bool Object::empty() const { return entries_.empty(); }
inline void Object::reserve(std::size_t n) { entries_.reserve(n); }

}  // namespace vyr
