/*
 * Maps keep their entries in one vector and search it from the front, so lookups slow down with
 * size while insertion order survives. Numeric readings convert whichever number kind is held, and
 * other kinds read as zero.
 */
#include "base/Value.h"

namespace vyr {

Object::Object(std::initializer_list<Entry> entries) {
  // A key listed twice keeps its first place and takes its last value: a:1, b:2, a:3 becomes a:3,
  // b:2.
  for (const auto& e : entries) set(e.first, e.second);
}

const Value* Object::find(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

void Object::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  // Growth may move the entries, so pointers from an earlier find can dangle after this.
  entries_.emplace_back(std::move(key), std::move(value));
}

void Object::appendUnchecked(std::string key, Value value) { entries_.emplace_back(std::move(key), std::move(value)); }

bool Object::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

bool Object::operator==(const Object& other) const {
  if (size() != other.size()) return false;
  // Order is ignored. Equal sizes plus this one-way lookup prove equality only while keys are
  // unique.
  for (const auto& e : entries_) {
    const Value* o = other.find(e.first);
    if (!o || !(*o == e.second)) return false;
  }
  return true;
}

bool Value::asBool() const { return asDouble() != 0.0; }

std::int64_t Value::asInt() const {
  switch (kind()) {
    case Kind::Boolean: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Integer: return std::get<std::int64_t>(v_);
    case Kind::Real: {
      double d = std::get<double>(v_);
      if (!(d == d)) return 0;
      // Casting a double outside the int64 range is undefined, so values from 9.2e18, just under
      // 2^63, clamp. Smaller ones truncate: -2.7 gives -2.
      if (d >= 9.2e18) return INT64_MAX;
      if (d <= -9.2e18) return INT64_MIN;
      return static_cast<std::int64_t>(d);
    }
    default: return 0;
  }
}

double Value::asDouble() const {
  switch (kind()) {
    case Kind::Boolean: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Kind::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::Real: return std::get<double>(v_);
    default: return 0.0;
  }
}

const Value* Value::get(std::string_view key) const {
  const auto* o = std::get_if<vyr::Object>(&v_);
  return o ? o->find(key) : nullptr;
}

}  // namespace vyr
