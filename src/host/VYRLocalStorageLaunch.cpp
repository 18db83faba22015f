// The web storage service's class operations: the database-location fix-up, the migration of
// older layouts, the service's pairs and the restore at launch.
#include "host/VYRLocalStorage.h"

#include "base/Format.h"
#include "host/WebStoragePairs.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace vyr {
namespace fs = std::filesystem;
namespace {

platform::Platform& os() { return platform::current(); }

constexpr const char* kCacheDirTag =
    "Signature: 8a477f597d28d172789f06886806bc55\n"
    "# This file is a cache directory tag: backups leave this folder out.\n";

fs::path backupFolder() { return os().homeFolders().documents() / "Backups"; }

// A launch waits longer than a backup for another process's hold of the backups: without the
// lock it restores nothing.
constexpr double kLaunchLockWaitSeconds = 30;

// The engine never folds the -wal of a database it keeps writing into the database: it grows
// for as long as the engine runs. Here, before the engine opens its files again, it is folded
// in; the database keeps the newest date of the two, so nothing reads as newly written.
void foldWals(platform::FileSystem& files, const VYRBackupInfo& pair) {
  auto live = pair.originalState(files);
  for (const auto& [file, date] : live.databases) {
    fs::path database = webstorage::databaseOf(pair.original, file, pair.folder);
    if (!files.exists(database.string() + "-wal")) continue;
    auto folded = files.checkpointDatabase(database);
    if (folded) folded = files.setModificationTime(database, date);
    if (!folded) logLine("%@", {folded.error()});
  }
}

// The engine's own files for the app's pages (file URLs, origin "file__0"): its localStorage
// database, and the folder of its IndexedDB databases.
fs::path liveLocalStorage() { return os().homeFolders().webData() / "localstorage" / "file__0.localstorage"; }
fs::path liveIndexedDatabases() { return os().homeFolders().webData() / "databases" / "indexeddb" / "v1" / "file__0"; }

VYRBackupInfoList livePairs() {
  return {{liveLocalStorage().string(), (backupFolder() / "localstorage.appdata.db").string(), "localStorage database", false},
          {liveIndexedDatabases().string(), (backupFolder() / "websqldbs.appdata.db").string(), "websql databases", true}};
}

// Whether `path`, or a folder it lies in, is the very item `guarded` is, by the file system's
// judgement and not by the names (which may differ in case, or be links).
bool reaches(const platform::FileSystem& files, const fs::path& path, const fs::path& guarded) {
  for (fs::path at = path; !at.empty() && at != at.root_path(); at = at.parent_path())
    if (files.isSameItem(at, guarded)) return true;
  return false;
}

// The locations an older layout's pair must never touch: the engine's live data (and its
// folders) and the service's own backups.
bool touchesLiveData(const platform::FileSystem& files, const VYRBackupInfo& legacy) {
  std::vector<fs::path> guarded{liveLocalStorage().parent_path(), liveIndexedDatabases()};
  for (const auto& pair : livePairs()) guarded.push_back(pair.backup);
  for (const auto& location : {fs::path(legacy.original), fs::path(legacy.backup)})
    for (const auto& item : guarded)
      if (reaches(files, location, item) || reaches(files, item, location)) return true;
  return false;
}

}  // namespace

void VYRLocalStorage::__fixupDatabaseLocationsWithBackupType(const std::string& backupType) {
  __verifyAndFixDatabaseLocations();
  __restoreLegacyDatabaseLocationsWithBackupType(backupType);
}

void VYRLocalStorage::__verifyAndFixDatabaseLocations() {
  auto& defaults = os().userDefaults();
  // Through the defaults: their own next write would undo an edit of their file.
  if (!__verifyAndFixDatabaseLocationsWithDefaults(defaults, os().homeFolders().home())) return;
  logLine("Fix applied for database locations?: %@", {defaults.synchronize() ? "YES" : "NO"});
}

bool VYRLocalStorage::__verifyAndFixDatabaseLocationsWithDefaults(platform::UserDefaults& defaults, const fs::path& home) {
  bool changed = false;
  for (const char* key : {"WebKitLocalStorageDatabasePathPreferenceKey", "WebDatabaseDirectory"}) {
    auto value = defaults.stringForKey(key);
    if (!value) continue;
    // Inside the home by whole folder names: "/apps/a-old" does not lie in "/apps/a".
    auto relative = fs::path(*value).lexically_normal().lexically_relative(home.lexically_normal());
    if (fs::path(*value).is_absolute() && !relative.empty() && *relative.begin() != "..") continue;
    fs::path caches = home / "Library" / "Caches";
    defaults.setObject(key, Value((os().fileSystem().isDirectory(caches) ? caches : home / "Library" / "WebKit").string()));
    changed = true;
  }
  return changed;
}

VYRBackupInfoList VYRLocalStorage::createBackupInfoWithTargetDir(const fs::path& targetDir, const fs::path& backupDir,
                                                                 bool targetDirNests, bool backupDirNests, bool rename) {
  fs::path nest = fs::path("WebKit") / "LocalStorage";
  fs::path target = targetDirNests ? targetDir / nest : targetDir;
  fs::path backup = backupDirNests ? backupDir / nest : backupDir;
  auto pair = [&](const char* name, const char* renamed, const char* label, bool folder) {
    return VYRBackupInfo{(target / name).string(), (backup / (rename ? renamed : name)).string(), label, folder};
  };
  return {pair("file__0.localstorage", "localstorage.appdata.db", "localStorage database", false),
          pair("Databases.db", "websqlmain.appdata.db", "websql main database", false),
          pair("file__0", "websqldbs.appdata.db", "websql databases", true)};
}

void VYRLocalStorage::__restoreLegacyDatabaseLocationsWithBackupType(const std::string& backupType) {
  if (!platform::systemVersionAtLeast(os().device(), "6.0")) return;
  fs::path library = os().homeFolders().library();
  VYRBackupInfoList pairs;
  if (backupType == "cloud") {
    pairs = createBackupInfoWithTargetDir(library, backupFolder(), true, false, true);
    auto second = createBackupInfoWithTargetDir(library, library / "Caches", true, false, false);
    pairs.insert(pairs.end(), second.begin(), second.end());
  } else {
    pairs = createBackupInfoWithTargetDir(library / "Caches", library, false, true, false);
  }
  auto& files = os().fileSystem();
  for (const auto& pair : pairs) {
    if (touchesLiveData(files, pair) || !pair.backupState(files).present()) continue;
    if (webstorage::isNewer(pair.backupState(files), pair.originalState(files))) {
      logLine("Restoring old webstorage backup. From: '%@' To: '%@'.", {pair.backup, pair.original});
      // The old backup goes only once its copy is in place.
      if (auto copied = pair.copy(files, pair.backup, pair.original); !copied) {
        logLine("Error in VYRLocalStorage (%@) restore: %@", {pair.label, copied.error()});
        continue;
      }
    }
    logLine("Removing old webstorage backup: '%@'.", {pair.backup});
    if (auto removed = webstorage::removeItem(files, pair.backup); !removed) logLine("%@", {removed.error()});
  }
  auto& defaults = os().userDefaults();
  defaults.setObject("WebKitStoreWebDataForBackup", Value(backupType == "cloud"));
  defaults.synchronize();
}

bool VYRLocalStorage::addSkipBackupAttributeToItemAtURL(const fs::path& folder, bool skip) {
  auto& files = os().fileSystem();
  fs::path tag = folder / "CACHEDIR.TAG";
  Expected<void> done;
  if (skip && !files.exists(tag)) {
    fs::path written = tag.string() + ".new";
    done = files.remove(written);
    if (done) done = files.writeFile(written, kCacheDirTag);
    if (done) done = files.rename(written, tag);
  } else if (!skip && files.exists(tag)) {
    done = files.remove(tag);
  }
  if (!done) logLine("Error excluding %@ from backup %@", {folder.filename().string(), done.error()});
  return static_cast<bool>(done);
}

VYRBackupInfoList VYRLocalStorage::createBackupInfoWithCloudBackup(bool cloud) {
  auto& files = os().fileSystem();
  if (!files.isDirectory(backupFolder()))
    if (auto made = files.createDirectories(backupFolder()); !made) logLine("%@", {made.error()});
  addSkipBackupAttributeToItemAtURL(backupFolder(), !cloud);
  return livePairs();
}

WebStorageLaunch VYRLocalStorage::restoreAtLaunch(bool cloud) {
  WebStorageLaunch launch;
  launch.pairs = createBackupInfoWithCloudBackup(cloud);
  launch.folder = backupFolder();
  launch.restorePending.assign(launch.pairs.size(), false);
  auto& files = os().fileSystem();
  std::lock_guard guard(webStorageLock());
  auto restoreFailed = [&](std::size_t i, const std::string& why) {
    launch.restorePending[i] = true;
    launch.restores.push_back({i, false, format("Error in VYRLocalStorage (%@) restore: %@", {launch.pairs[i].label, why})});
    logLine("%@", {launch.restores.back().text});
  };
  auto lock = files.lockFile(webstorage::lockFileIn(launch.folder), kLaunchLockWaitSeconds);
  if (!lock) {
    // Nothing is copied without the lock; a pair whose data is missing waits for its restore.
    for (std::size_t i = 0; i < launch.pairs.size(); ++i)
      if (launch.pairs[i].shouldRestore(files)) restoreFailed(i, lock.error());
    return launch;
  }
  fs::path record = webstorage::deletionsFileIn(launch.folder);
  auto deletions = webstorage::PageDeletions::parse(files.readFile(record).value_or(""));
  bool settled = true;
  for (std::size_t i = 0; i < launch.pairs.size(); ++i) {
    const auto& pair = launch.pairs[i];
    fs::path mark = webstorage::restorePendingMark(pair);
    bool whole = files.exists(mark);
    auto restored = webstorage::restorePair(files, pair, deletions, whole);
    if (restored && !*restored) {
      restoreFailed(i, restored->error());
      settled = false;
      // An empty file takes no room: it is written even on a full disk.
      if (!whole)
        if (auto marked = files.writeFile(mark, ""); !marked) logLine("%@", {marked.error()});
      continue;
    }
    if (restored) {
      launch.restores.push_back({i, true, format("Restored: %@", {pair.label})});
      logLine("%@", {launch.restores.back().text});
    }
    if (whole)
      if (auto removed = files.remove(mark); !removed) logLine("%@", {removed.error()});
    // The engine writes a moment after the page, the last time as it closes at the end,
    // after the end's backup: that is backed up now, the files closed.
    if (auto backedUp = webstorage::backupPair(files, pair, deletions); backedUp && !*backedUp) {
      logLine("Error in VYRLocalStorage (%@) backup: %@", {pair.label, backedUp->error()});
      settled = false;
      continue;
    }
    foldWals(files, pair);
  }
  // Once every backup holds what the engine's closed files hold, the page's deletions are in
  // them; else they still count in this run and the next launch.
  if (settled && files.exists(record)) {
    if (auto removed = files.remove(record); !removed) logLine("%@", {removed.error()});
  } else if (!settled) {
    launch.deletions = deletions;
  }
  return launch;
}

}  // namespace vyr
