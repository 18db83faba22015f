#pragma once
// The one way an operation says it failed: a value (or, for Expected<void>, nothing) or the
// reason there is none, one line the caller reports. Discarding it is a compile warning, so a
// failure cannot pass unseen.
//
//   Expected<Picture> decode(...) { if (bad) return fail("not a picture"); return picture; }
//   Expected<void> save(...) { VYR_TRY(writeFile(...)); VYR_TRY_ASSIGN(auto p, decode(...)); ... return {}; }
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vyr {

// Why an operation failed. Converts to any Expected, so `return fail(...)` fits every one.
struct Failure {
  std::string reason;
  // Where a reader stopped in the text it read (both from 1), when it knows; 0 otherwise.
  long line = 0;
  long column = 0;
};

inline Failure fail(std::string reason) { return Failure{std::move(reason)}; }

template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  explicit operator bool() const { return state_.index() == 0; }
  // A value must be present: asking a failure for its value ends the program.
  const T& value() const& { return *present(); }
  T& value() & { return *present(); }
  T&& value() && { return std::move(*present()); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  // Equal only when a value is present and equal.
  friend bool operator==(const Expected& expected, const T& other) { return expected && expected.value() == other; }
  template <class U>
  T value_or(U&& otherwise) const& {
    return *this ? value() : static_cast<T>(std::forward<U>(otherwise));
  }
  // The value if present, for a caller that has already reported (or needs not) the reason.
  std::optional<T> asOptional() && {
    if (auto* value = std::get_if<0>(&state_)) return std::move(*value);
    return std::nullopt;
  }
  // Empty when a value is present.
  const std::string& error() const {
    static const std::string none;
    auto* failure = std::get_if<1>(&state_);
    return failure ? failure->reason : none;
  }
  // The failure, whole or to hand on from a function of another Expected type. Asking a value
  // for its failure ends the program.
  const Failure& failure() const& {
    if (auto* failure = std::get_if<1>(&state_)) return *failure;
    std::abort();
  }
  Failure failure() && {
    if (auto* failure = std::get_if<1>(&state_)) return std::move(*failure);
    std::abort();
  }

 private:
  T* present() {
    if (auto* value = std::get_if<0>(&state_)) return value;
    std::abort();
  }
  const T* present() const {
    if (auto* value = std::get_if<0>(&state_)) return value;
    std::abort();
  }

  std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Failure failure) : failed_(true), failure_(std::move(failure)) {}

  explicit operator bool() const { return !failed_; }
  // Empty on success.
  const std::string& error() const { return failure_.reason; }
  Failure failure() && { return std::move(failure_); }

 private:
  bool failed_ = false;
  Failure failure_;
};

}  // namespace vyr

// Returns early from the enclosing function, which returns some Expected, when `expr` failed;
// its value, if any, is dropped.
#define VYR_TRY(expr)                                                 \
  do {                                                                \
    if (auto vyr_tried_ = (expr); !vyr_tried_) return std::move(vyr_tried_).failure(); \
  } while (false)

// `VYR_TRY_ASSIGN(auto name, expr);` declares (or assigns) `name` from the value of `expr`,
// or returns early with its failure.
#define VYR_TRY_ASSIGN(target, expr) VYR_TRY_ASSIGN_AT_(VYR_TRY_NAME_(__LINE__), target, expr)
#define VYR_TRY_NAME_(line) VYR_TRY_NAME_JOIN_(vyr_tried_, line)
#define VYR_TRY_NAME_JOIN_(a, b) a##b
#define VYR_TRY_ASSIGN_AT_(tried, target, expr)           \
  auto tried = (expr);                                    \
  if (!tried) return std::move(tried).failure();          \
  target = std::move(tried).value()
