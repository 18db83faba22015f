#pragma once
// A value or the reason there is none, for operations whose failures the caller reports.
#include <optional>
#include <string>
#include <utility>

namespace vyr::media {

template <class T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}
  static Expected failure(std::string reason) { return Expected(std::move(reason), 0); }

  explicit operator bool() const { return value_.has_value(); }
  // Precondition: a value is present.
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  // Empty when a value is present.
  const std::string& error() const { return error_; }

 private:
  Expected(std::string reason, int) : error_(std::move(reason)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace vyr::media
