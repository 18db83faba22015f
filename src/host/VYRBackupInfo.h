#pragma once
// One pair of locations of the page's stored data: the web engine's item and its backup copy.
#include <filesystem>
#include <string>
#include <vector>

#include "base/Expected.h"
#include "host/WebStorageItem.h"

namespace vyr {

class VYRBackupInfo {
 public:
  std::string original;
  std::string backup;
  std::string label;
  // The original is a folder of databases, not one database.
  bool folder = false;

  webstorage::ItemState originalState(const platform::FileSystem& files) const;
  webstorage::ItemState backupState(const platform::FileSystem& files) const;
  // The original holds data its backup lacks.
  bool shouldBackup(const platform::FileSystem& files) const;
  // The original is missing while a backup of it exists. Asked at launch only, before the
  // engine has the original open: a restore under the engine's feet is undone by it.
  bool shouldRestore(const platform::FileSystem& files) const;

  // Copies `from` over `to` (the pair's two ends, either way); a source that is missing is a
  // failure "%@ file does not exist.".
  Expected<void> copy(platform::FileSystem& files, const std::string& from, const std::string& to) const;
  // Finishes or undoes what a stop left of an earlier copy, at both ends.
  Expected<void> recover(platform::FileSystem& files) const;
};

using VYRBackupInfoList = std::vector<VYRBackupInfo>;

}  // namespace vyr
