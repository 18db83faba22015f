#pragma once
// Keeps the page's stored data (the engine's localStorage and IndexedDB databases) safe: copies
// them to a backup folder in the app's documents when the app goes to the background or ends,
// and copies them back at launch, before the engine opens them, when they were lost.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/VYRBackupInfo.h"
#include "host/VYRPlugin.h"
#include "platform/UserDefaults.h"

namespace vyr {

// One pair copied (or its backup removed) in a backup or restore.
struct WebStorageOutcome {
  std::size_t pair = 0;
  bool ok = false;
  std::string text;
};

// The service's pairs and what is known of them: what the launch's restore did, and which
// pairs' data was there (or came back) at launch or since, so that its later absence is the
// page's deletion, not a loss.
struct WebStorageLaunch {
  VYRBackupInfoList pairs;
  std::vector<bool> liveSeen;
  std::vector<WebStorageOutcome> restores;
};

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

  // The container hands over what the launch found before it registers the service.
  void setLaunch(WebStorageLaunch launch) { state_ = std::make_shared<WebStorageLaunch>(std::move(launch)); }
  void pluginInitialize() override;
  // Backs up at once, to the end, before the app ends.
  void onAppTerminate() override;

  void backup(const VYRInvokedUrlCommand& command);
  // Restoring under the engine's feet is undone by the engine: this reports the launch's restore.
  void restore(const VYRInvokedUrlCommand& command);
  bool shouldBackup() const;
  bool shouldRestore() const;
  void onDidEnterBackground();

  const VYRBackupInfoList& backupInfo() const { return state_->pairs; }
  const WebStorageLaunch& state() const { return *state_; }

 private:
  // Backs up every pair that needs it; the caller holds the web storage files' lock.
  static std::vector<WebStorageOutcome> backupPairs(platform::FileSystem& files, WebStorageLaunch& state);
  void backupNow(const std::optional<std::string>& callbackId);
  static void logFailures(const std::vector<WebStorageOutcome>& outcomes);
  bool anyPair(bool (VYRBackupInfo::*needs)(const platform::FileSystem&) const) const;
  void answer(const std::vector<WebStorageOutcome>& outcomes, const std::optional<std::string>& callbackId,
              const char* nothingDone);
  // Shared with a background backup, which may outlive the service.
  std::shared_ptr<WebStorageLaunch> state_ = std::make_shared<WebStorageLaunch>();
};

// Backups and restores of the web storage files, from the main thread and the background,
// take this one lock and so never overlap.
std::mutex& webStorageLock();

}  // namespace vyr
