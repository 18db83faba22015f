#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr::platform {

// The application bundle: a folder holding config.xml, www/ and Info.plist.
class Bundle {
 public:
  explicit Bundle(std::filesystem::path root);

  const std::filesystem::path& bundlePath() const { return root_; }
  // The path of `name` (with `type` as extension when not empty) inside `directory` of the
  // bundle, when such a regular file exists. Names that climb out of the bundle find nothing.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                             const std::string& directory = "") const;
  const Object& infoDictionary() const { return info_; }
  const Value* objectForInfoDictionaryKey(std::string_view key) const { return info_.find(key); }

  // The name of the app's home folder and of its defaults file: the bundle identifier. An app
  // whose Info.plist names none (or cannot be read) gets a name of its own, "app-" and a hash
  // of the bundle's path, so that two such apps never share a home. An identifier that cannot
  // be one folder's name (empty, absolute, holding "/", "\\", ".." or a NUL) is an error. One
  // longer than kMaxHomeName is kept to its start and a hash of the whole, so that what the app
  // and the web engine name after it stays within the file system's limits.
  static constexpr std::size_t kMaxHomeName = 64;
  struct HomeName {
    std::string name;
    bool derived = false;    // no identifier: the name comes from the bundle's path
    bool shortened = false;  // a long identifier, mapped to a bounded name
  };
  Expected<HomeName> homeName() const;

 private:
  std::filesystem::path root_;
  Object info_;
};

// The translation of `key` in the application's main string table (Localizable.strings of the
// device language's .lproj folder, else of Base.lproj, as an XML property list); the key
// itself when there is none.
std::string localizedString(const std::string& key);

// The application's home folders under a data folder of the user.
class HomeFolders {
 public:
  explicit HomeFolders(std::filesystem::path home);
  const std::filesystem::path& home() const { return home_; }
  std::filesystem::path documents() const { return home_ / "Documents"; }
  std::filesystem::path library() const { return home_ / "Library"; }
  std::filesystem::path caches() const { return home_ / "Library" / "Caches"; }
  std::filesystem::path preferences() const { return home_ / "Library" / "Preferences"; }
  std::filesystem::path tmp() const { return home_ / "tmp"; }
  // The web engine's website data (cookies, storage) and its caches: the engine's own, never
  // the pages' to read as files.
  std::filesystem::path webData() const { return library() / "WebKit"; }
  std::filesystem::path webCaches() const { return caches() / "WebKit"; }

 private:
  std::filesystem::path home_;
};

}  // namespace vyr::platform
