#include "host/VYRLocalStorage.h"

#include "base/Format.h"
#include "host/NotificationCenter.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {

std::mutex& webStorageLock() {
  static std::mutex lock;
  return lock;
}

const VYRPlugin::ActionTable& VYRLocalStorage::actions() const {
  static const ActionTable table =
      makeActions<VYRLocalStorage>({{"backup", &VYRLocalStorage::backup}, {"restore", &VYRLocalStorage::restore}});
  return table;
}

void VYRLocalStorage::pluginInitialize() {
  // A phone resigns active for a passing banner, a desktop window at every change of focus;
  // going to the background is when the app may end without a word.
  NotificationCenter::defaultCenter().addObserver(this, notifications::kAppDidEnterBackground, nullptr,
                                                  [this](const Notification&) { onDidEnterBackground(); });
}

std::vector<WebStorageOutcome> VYRLocalStorage::backupPairs(platform::FileSystem& files, WebStorageLaunch& state) {
  std::vector<WebStorageOutcome> outcomes;
  for (std::size_t i = 0; i < state.pairs.size(); ++i) {
    const auto& pair = state.pairs[i];
    auto done = pair.recover(files);
    if (done) {
      auto original = pair.originalState(files);
      auto backup = pair.backupState(files);
      if (original.present()) {
        state.liveSeen[i] = true;
        if (!webstorage::isNewer(original, backup)) continue;
        done = webstorage::replaceWithCopy(files, pair.original, original, pair.backup, pair.folder);
      } else if (backup.present() && state.liveSeen[i]) {
        // The page deleted what it had: the backup follows, so it never comes back.
        done = webstorage::removeItem(files, pair.backup);
      } else {
        continue;
      }
    }
    outcomes.push_back({i, static_cast<bool>(done),
                        done ? format("Backed up: %@", {pair.label})
                             : format("Error in VYRLocalStorage (%@) backup: %@", {pair.label, done.error()})});
  }
  return outcomes;
}

void VYRLocalStorage::answer(const std::vector<WebStorageOutcome>& outcomes, const std::optional<std::string>& callbackId,
                             const char* nothingDone) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  // The page keeps a callback for one answer unless told to wait for more: each pair's answer
  // but the last says so, and a command with nothing to copy hears that too.
  if (outcomes.empty()) {
    delegate->sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::Ok, nothingDone), callbackId);
    return;
  }
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const auto& outcome = outcomes[i];
    logLine("%@", {outcome.text});
    auto result = VYRPluginResult::messageAsString(outcome.ok ? VYRCommandStatus::Ok : VYRCommandStatus::Error, outcome.text);
    result->setKeepCallbackAsBool(i + 1 < outcomes.size());
    delegate->sendPluginResult(*result, callbackId);
  }
}

// A backup nobody asked for answers nobody; its failures still reach the log, or a full disk
// would lose the page's data without a word.
void VYRLocalStorage::logFailures(const std::vector<WebStorageOutcome>& outcomes) {
  for (const auto& outcome : outcomes)
    if (!outcome.ok) logLine("%@", {outcome.text});
}

void VYRLocalStorage::backupNow(const std::optional<std::string>& callbackId) {
  platform::assertMainThread();
  std::vector<WebStorageOutcome> outcomes;
  {
    std::lock_guard lock(webStorageLock());
    outcomes = backupPairs(platform::current().fileSystem(), *state_);
  }
  if (callbackId) answer(outcomes, callbackId, "Nothing to back up.");
  else logFailures(outcomes);
}

void VYRLocalStorage::backup(const VYRInvokedUrlCommand& command) { backupNow(command.callbackId()); }

void VYRLocalStorage::restore(const VYRInvokedUrlCommand& command) {
  std::vector<WebStorageOutcome> restores;
  {
    std::lock_guard lock(webStorageLock());
    restores = state_->restores;
  }
  answer(restores, command.callbackId(), "Nothing to restore.");
}

bool VYRLocalStorage::anyPair(bool (VYRBackupInfo::*needs)(const platform::FileSystem&) const) const {
  std::lock_guard lock(webStorageLock());
  const auto& files = platform::current().fileSystem();
  for (const auto& pair : state_->pairs)
    if ((pair.*needs)(files)) return true;
  return false;
}

bool VYRLocalStorage::shouldBackup() const { return anyPair(&VYRBackupInfo::shouldBackup); }

bool VYRLocalStorage::shouldRestore() const { return anyPair(&VYRBackupInfo::shouldRestore); }

void VYRLocalStorage::onDidEnterBackground() {
  if (VYRViewController::appExitsOnSuspend()) {
    backupNow(std::nullopt);
    return;
  }
  auto multitasking = platform::current().device().multitaskingSupported();
  auto delegate = commandDelegate();
  if (!multitasking || !*multitasking || !delegate) return;
  auto state = state_;
  platform::FileSystem& files = platform::current().fileSystem();
  delegate->runInBackground([state, &files] {
    platform::assertBackgroundThread();
    std::lock_guard lock(webStorageLock());
    logFailures(backupPairs(files, *state));
  });
}

void VYRLocalStorage::onAppTerminate() { backupNow(std::nullopt); }

}  // namespace vyr
