/*
 * Compares the two ends of a backup pair and copies one over the other; no reading is kept, so
 * each question reads the items again through webstorage.
 */
#include "host/VYRBackupInfo.h"

#include "base/Format.h"

namespace vyr {

webstorage::ItemState VYRBackupInfo::originalState(const platform::FileSystem& files) const {
  return webstorage::readItem(files, original, folder);
}

webstorage::ItemState VYRBackupInfo::backupState(const platform::FileSystem& files) const {
  return webstorage::readItem(files, backup, folder);
}

bool VYRBackupInfo::shouldBackup(const platform::FileSystem& files) const {
  return webstorage::isNewer(originalState(files), backupState(files));
}

// An original that is present blocks a restore even when the backup is newer.
bool VYRBackupInfo::shouldRestore(const platform::FileSystem& files) const {
  return !originalState(files).present() && backupState(files).present();
}

Expected<void> VYRBackupInfo::copy(platform::FileSystem& files, const std::string& from, const std::string& to) const {
  // This one reading serves both the missing-source check and the plan of the copy.
  auto state = webstorage::readItem(files, from, folder);
  if (!state.present()) return fail(format("%@ file does not exist.", {from}));
  return webstorage::replaceWithCopy(files, webstorage::planOf(from, state, folder), to, folder);
}

Expected<void> VYRBackupInfo::recover(platform::FileSystem& files) const {
  VYR_TRY(webstorage::recover(files, original));
  return webstorage::recover(files, backup);
}

}  // namespace vyr
