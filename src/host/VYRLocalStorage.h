#pragma once
// Keeps the page's stored data (the engine's localStorage and IndexedDB databases) safe: copies
// them to a backup folder in the app's documents when the app goes to the background or ends,
// and copies them back at launch, before the engine opens them, when they were lost.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/VYRBackupInfo.h"
#include "host/VYRPlugin.h"
#include "host/WebStoragePageDeletions.h"
#include "platform/UserDefaults.h"

namespace vyr {

// One pair copied (or its backup removed) in a backup or restore.
struct WebStorageOutcome {
  std::size_t pair = 0;
  bool ok = false;
  std::string text;
};

// The service's pairs and what is known of them: what the launch's restore did, which pairs
// wait for a restore that failed (not backed up meanwhile, or the backup would take the
// live item's loss), and what the page deleted since the launch.
struct WebStorageLaunch {
  VYRBackupInfoList pairs;
  std::filesystem::path folder;
  std::vector<WebStorageOutcome> restores;
  std::vector<bool> restorePending;
  webstorage::PageDeletions deletions;
};

class VYRCommandDelegate;

class VYRLocalStorage : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRLocalStorage"; }
  const ActionTable& actions() const override;

  // Class operations, run once per launch by the container before the web view exists (and
  // with it the engine's data manager).
  static void __fixupDatabaseLocationsWithBackupType(const std::string& backupType);
  static void __verifyAndFixDatabaseLocations();
  // The defaults' database folders that lie outside the app's home `home` are moved into it;
  // whether anything changed.
  static bool __verifyAndFixDatabaseLocationsWithDefaults(platform::UserDefaults& defaults, const std::filesystem::path& home);
  static void __restoreLegacyDatabaseLocationsWithBackupType(const std::string& backupType);
  // The service's pairs (the engine's files), after making the backup folder and marking it
  // as left out of backups unless `cloud`.
  static VYRBackupInfoList createBackupInfoWithCloudBackup(bool cloud);
  // The older layouts' pairs, with target folder `targetDir` and backup folder `backupDir`.
  static VYRBackupInfoList createBackupInfoWithTargetDir(const std::filesystem::path& targetDir,
                                                         const std::filesystem::path& backupDir, bool targetDirNests,
                                                         bool backupDirNests, bool rename);
  // Marks the folder as one that backups leave out (a CACHEDIR.TAG inside), or not.
  static bool addSkipBackupAttributeToItemAtURL(const std::filesystem::path& folder, bool skip);
  // Finishes what a stop left of earlier copies, restores every pair whose data was lost, and
  // backs up what the engine wrote after the last run's last backup.
  static WebStorageLaunch restoreAtLaunch(bool cloud);

  // How long a backup waits for another process's hold of the backups' lock.
  static constexpr double kLockWaitSeconds = 5;
  // The container hands over what the launch found before it registers the service.
  void setLaunch(WebStorageLaunch launch) { state_ = std::make_shared<WebStorageLaunch>(std::move(launch)); }
  void pluginInitialize() override;
  // Backs up at once, to the end, before the app ends.
  void onAppTerminate() override;

  void backup(const VYRInvokedUrlCommand& command);
  // Restoring under the engine's feet is undone by the engine: this reports the launch's
  // restore, and tries again a failed one whose live item the engine has not made since.
  void restore(const VYRInvokedUrlCommand& command);
  // The page is deleting stored data (its script tells as it calls the engine): arguments
  // the store ("localStorage" or "indexedDB"), the deletion ("clear", "removeItem" or
  // "deleteDatabase") and the key or database name. Recorded; nothing is answered.
  void recordDeletion(const VYRInvokedUrlCommand& command);
  bool shouldBackup() const;
  bool shouldRestore() const;
  void onDidEnterBackground();

  const VYRBackupInfoList& backupInfo() const { return state_->pairs; }
  const WebStorageLaunch& state() const { return *state_; }

 private:
  // Backs up every pair that needs it, holding the lock of this process and that of all
  // processes of the app (refused, for every pair, when another holds it too long).
  static std::vector<WebStorageOutcome> backupPairs(platform::FileSystem& files, WebStorageLaunch& state);
  // The restores that failed at launch are tried again where the engine has not made the
  // live item since; answers every pair's restore.
  static std::vector<WebStorageOutcome> retryRestores(platform::FileSystem& files, WebStorageLaunch& state);
  // Runs `work` on the background queue and answers the page with its outcomes on the main thread.
  void inBackground(std::vector<WebStorageOutcome> (*work)(platform::FileSystem&, WebStorageLaunch&),
                    const std::optional<std::string>& callbackId, const char* nothingDone);
  // A backup nobody asked for, at once on the main thread.
  void backupNow();
  static void logFailures(const std::vector<WebStorageOutcome>& outcomes);
  bool anyPair(bool (VYRBackupInfo::*needs)(const platform::FileSystem&) const) const;
  static void answer(VYRCommandDelegate& delegate, const std::vector<WebStorageOutcome>& outcomes,
                     const std::optional<std::string>& callbackId, const char* nothingDone);
  // Shared with a background backup, which may outlive the service.
  std::shared_ptr<WebStorageLaunch> state_ = std::make_shared<WebStorageLaunch>();
};

// Backups and restores of the web storage files, from the main thread and the background,
// take this one lock (and then the backup folder's lock, shared with other processes) and so
// never overlap; it guards the service's state too.
std::mutex& webStorageLock();

}  // namespace vyr
