#include "host/WebStoragePairs.h"

#include <algorithm>

#include "base/Format.h"

namespace vyr::webstorage {
namespace fs = std::filesystem;
namespace {

// The engine's tables: the rows of localStorage, and the IndexedDB database's own name.
constexpr const char* kLocalStorageTable = "ItemTable";
constexpr const char* kIndexedDbInfoTable = "IDBDatabaseInfo";

// The files of an item that are databases; a folder of IndexedDB databases holds other files
// too (the values kept apart, as blobs).
bool isDatabase(const fs::path& relative) { return relative.empty() || relative.extension() == ".sqlite3"; }

// Whether the page deleted the backup's database `relative`: for the folder of IndexedDB
// databases, by the name the database keeps in itself.
bool deletedByPage(const platform::FileSystem& files, const VYRBackupInfo& pair, const fs::path& relative,
                   const PageDeletions& deletions) {
  if (!pair.folder) return deletions.localStorageCleared;
  auto name = files.readDatabaseText(databaseOf(pair.backup, relative, true), kIndexedDbInfoTable, "key", "DatabaseName",
                                     "value");
  return name && deletions.deletedDatabases.count(*name) > 0;
}

// A live database's copy may replace its backup only when whole, and not emptied behind the
// page's back while its backup holds rows.
Expected<void> checkLiveCopy(const platform::FileSystem& files, const VYRBackupInfo& pair, const fs::path& relative,
                             const fs::path& copy, const PageDeletions& deletions) {
  if (!isDatabase(relative)) return {};
  fs::path live = databaseOf(pair.original, relative, pair.folder);
  auto health = files.inspectDatabase(copy);
  if (!health.intact) return fail(format("the live database %@ is damaged: its backup is kept", {live.string()}));
  if (health.rows > 0) return {};
  bool pageDeleted = pair.folder ? deletedByPage(files, pair, relative, deletions) : deletions.touchedLocalStorage();
  auto kept = files.inspectDatabase(databaseOf(pair.backup, relative, pair.folder));
  if (pageDeleted || kept.rows == 0) return {};
  return fail(format("the live database %@ holds no rows while its backup holds %@: its backup is kept",
                     {live.string(), std::to_string(kept.rows)}));
}

}  // namespace

fs::path lockFileIn(const fs::path& backupFolder) { return backupFolder / "backup.lock"; }
fs::path deletionsFileIn(const fs::path& backupFolder) { return backupFolder / "page-deletions"; }
fs::path restorePendingMark(const VYRBackupInfo& pair) { return pair.backup + ".restore-pending"; }

std::optional<Expected<void>> backupPair(platform::FileSystem& files, const VYRBackupInfo& pair,
                                         const PageDeletions& deletions) {
  if (auto recovered = pair.recover(files); !recovered) return recovered;
  auto live = pair.originalState(files);
  auto backup = pair.backupState(files);
  CopyPlan plan = planOf(pair.original, live, pair.folder);
  bool changed = std::any_of(live.databases.begin(), live.databases.end(), [&](const auto& entry) {
    auto kept = backup.databases.find(entry.first);
    return kept == backup.databases.end() || entry.second > kept->second;
  });
  for (const auto& [file, date] : backup.databases) {
    if (live.databases.count(file)) continue;
    // Missing from the live item without the page deleting it, it was lost (or removed by the
    // engine as damaged): the backup keeps it, for the next launch to restore.
    if (deletedByPage(files, pair, file, deletions)) changed = true;
    else plan.emplace(file, CopySource{databaseOf(pair.backup, file, pair.folder), date});
  }
  if (!changed) return std::nullopt;
  if (plan.empty()) return removeItem(files, pair.backup);
  return replaceWithCopy(files, plan, pair.backup, pair.folder, [&](const fs::path& relative, const fs::path& copy) {
    if (plan.at(relative).file != databaseOf(pair.original, relative, pair.folder)) return Expected<void>{};
    return checkLiveCopy(files, pair, relative, copy, deletions);
  });
}

std::optional<Expected<void>> restorePair(platform::FileSystem& files, const VYRBackupInfo& pair,
                                          const PageDeletions& deletions, bool whole) {
  if (auto recovered = pair.recover(files); !recovered) return recovered;
  auto live = pair.originalState(files);
  auto backup = pair.backupState(files);
  CopyPlan plan = planOf(pair.original, live, pair.folder);
  bool restoring = false;
  for (const auto& [file, date] : backup.databases) {
    if (deletedByPage(files, pair, file, deletions)) continue;
    bool lost = !live.databases.count(file);
    bool damaged = !lost && isDatabase(file) && !files.inspectDatabase(databaseOf(pair.original, file, pair.folder)).intact;
    if (!whole && !lost && !damaged) continue;
    plan[file] = CopySource{databaseOf(pair.backup, file, pair.folder), date};
    restoring = true;
  }
  if (!restoring) return std::nullopt;
  auto restored = replaceWithCopy(files, plan, pair.original, pair.folder);
  // The keys the page removed after the backup was made stay removed.
  if (restored && !pair.folder)
    for (const auto& key : deletions.removedKeys)
      if (restored = files.deleteDatabaseRows(pair.original, kLocalStorageTable, "key", key); !restored) break;
  return restored;
}

}  // namespace vyr::webstorage
