#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/Value.h"

namespace vyr::platform {

// The application's user defaults, persisted as an XML property list
// (Library/Preferences/<bundle identifier>.plist). Values set are kept in memory and written
// by `synchronize`; registered defaults answer for keys that hold no value and are never stored.
class UserDefaults {
 public:
  explicit UserDefaults(std::filesystem::path file);

  std::optional<Value> objectForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  void setObject(const std::string& key, Value value);
  void removeObject(const std::string& key);
  void registerDefaults(const Object& defaults);
  bool synchronize();
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  Object values_;
  Object registered_;
};

}  // namespace vyr::platform
