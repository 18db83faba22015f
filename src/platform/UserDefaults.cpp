/*
 * Reads the stored values once, at construction, answers lookups from them before the registered
 * defaults, and writes them back in synchronize. One mutex guards both maps, so lookups and
 * changes may come from different threads.
 */
#include "platform/UserDefaults.h"

#include "base/PropertyList.h"
#include "platform/Log.h"

namespace vyr::platform {

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  // A missing file is no error: both maps start empty and nothing is logged.
  if (!std::filesystem::exists(file_, ec)) return;
  auto stored = readPropertyListFile(file_);
  if (stored && stored->isObject()) values_ = std::move(stored->asObject());
  else logLine("User defaults at %@ are unreadable (%@); starting empty.", {file_.string(), stored.error()});
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (const Value* v = values_.find(key)) return *v;
  if (const Value* v = registered_.find(key)) return *v;
  return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  auto v = objectForKey(key);
  // Nothing is converted, and a stored number still hides a registered string of the same key,
  // giving none.
  if (v && v->isString()) return v->asString();
  return std::nullopt;
}

void UserDefaults::setObject(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  values_.set(key, std::move(value));
}

void UserDefaults::removeObject(const std::string& key) {
  std::lock_guard lock(mutex_);
  // A registered default for the key answers again from here on.
  values_.erase(key);
}

void UserDefaults::registerDefaults(const Object& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [k, v] : defaults) registered_.set(k, v);
}

bool UserDefaults::synchronize() {
  Value snapshot;
  {
    std::lock_guard lock(mutex_);
    // Taken under the lock, so that the slow file work below runs with it released.
    snapshot = Value(values_);
  }
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  return writePropertyListFile(file_, snapshot);
}

}  // namespace vyr::platform
