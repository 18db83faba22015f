#pragma once
// The service's rules for one pair of the page's stored data (the engine's item and its
// backup), which never make the data worse: a backup keeps what the live item lost without
// the page deleting it, refuses a live database that is damaged or emptied behind the page's
// back, and a restore brings back what was lost or damaged, never what the page deleted.
#include <optional>

#include "host/VYRBackupInfo.h"
#include "host/WebStoragePageDeletions.h"

namespace vyr::webstorage {

// The files beside the backups: the lock every process of the app takes before it touches
// them, the record of the page's deletions, and the mark of a pair whose restore failed.
std::filesystem::path lockFileIn(const std::filesystem::path& backupFolder);
std::filesystem::path deletionsFileIn(const std::filesystem::path& backupFolder);
std::filesystem::path restorePendingMark(const VYRBackupInfo& pair);

// Backs the pair up when its live item holds what the backup lacks; none when nothing needed
// copying.
std::optional<Expected<void>> backupPair(platform::FileSystem& files, const VYRBackupInfo& pair,
                                         const PageDeletions& deletions);
// Restores what the live item lost, or holds only damaged (every database of the backup when
// `whole`: the live one was made after a failed restore); none when nothing needed restoring.
// Run while the engine has none of the pair's files open.
std::optional<Expected<void>> restorePair(platform::FileSystem& files, const VYRBackupInfo& pair,
                                          const PageDeletions& deletions, bool whole);

}  // namespace vyr::webstorage
