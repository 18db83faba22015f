#include "host/VYRLocalStorage.h"

#include "base/Format.h"
#include "host/NotificationCenter.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"
#include "host/WebStoragePairs.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {

std::mutex& webStorageLock() {
  static std::mutex lock;
  return lock;
}

const VYRPlugin::ActionTable& VYRLocalStorage::actions() const {
  static const ActionTable table = makeActions<VYRLocalStorage>({{"backup", &VYRLocalStorage::backup},
                                                                 {"restore", &VYRLocalStorage::restore},
                                                                 {"recordDeletion", &VYRLocalStorage::recordDeletion}});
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
  auto lock = files.lockFile(webstorage::lockFileIn(state.folder), kLockWaitSeconds);
  for (std::size_t i = 0; i < state.pairs.size(); ++i) {
    const auto& pair = state.pairs[i];
    std::optional<Expected<void>> done;
    if (!lock) done = Expected<void>(fail(lock.error()));
    // Backed up now, the live item would take the place of all it lost.
    else if (state.restorePending[i]) done = Expected<void>(fail("not backed up until its failed restore has succeeded"));
    else done = webstorage::backupPair(files, pair, state.deletions);
    if (!done) continue;
    outcomes.push_back({i, static_cast<bool>(*done),
                        *done ? format("Backed up: %@", {pair.label})
                              : format("Error in VYRLocalStorage (%@) backup: %@", {pair.label, done->error()})});
  }
  return outcomes;
}

std::vector<WebStorageOutcome> VYRLocalStorage::retryRestores(platform::FileSystem& files, WebStorageLaunch& state) {
  if (std::find(state.restorePending.begin(), state.restorePending.end(), true) == state.restorePending.end())
    return state.restores;
  auto lock = files.lockFile(webstorage::lockFileIn(state.folder), kLockWaitSeconds);
  for (std::size_t i = 0; i < state.pairs.size(); ++i) {
    if (!state.restorePending[i]) continue;
    const auto& pair = state.pairs[i];
    std::optional<Expected<void>> done;
    if (!lock) done = Expected<void>(fail(lock.error()));
    // The engine has the live item open: a copy under it would be undone.
    else if (pair.originalState(files).present())
      done = Expected<void>(fail("the live item was made since: the restore waits for the next launch"));
    else done = webstorage::restorePair(files, pair, state.deletions, true);
    auto same = std::find_if(state.restores.begin(), state.restores.end(), [&](const auto& o) { return o.pair == i; });
    if (!done || *done) {
      state.restorePending[i] = false;
      if (auto removed = files.remove(webstorage::restorePendingMark(pair)); !removed) logLine("%@", {removed.error()});
    }
    // Nothing left to restore (the page deleted it meanwhile): the pair has no restore to tell of.
    if (!done) {
      if (same != state.restores.end()) state.restores.erase(same);
      continue;
    }
    WebStorageOutcome outcome{i, static_cast<bool>(*done),
                              *done ? format("Restored: %@", {pair.label})
                                    : format("Error in VYRLocalStorage (%@) restore: %@", {pair.label, done->error()})};
    if (same != state.restores.end()) *same = outcome;
    else state.restores.push_back(outcome);
  }
  return state.restores;
}

void VYRLocalStorage::answer(VYRCommandDelegate& delegate, const std::vector<WebStorageOutcome>& outcomes,
                             const std::optional<std::string>& callbackId, const char* nothingDone) {
  // The page keeps a callback for one answer unless told to wait for more: each pair's answer
  // but the last says so, and a command with nothing to copy hears that too.
  if (outcomes.empty()) {
    delegate.sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::Ok, nothingDone), callbackId);
    return;
  }
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const auto& outcome = outcomes[i];
    logLine("%@", {outcome.text});
    auto result = VYRPluginResult::messageAsString(outcome.ok ? VYRCommandStatus::Ok : VYRCommandStatus::Error, outcome.text);
    result->setKeepCallbackAsBool(i + 1 < outcomes.size());
    delegate.sendPluginResult(*result, callbackId);
  }
}

// A backup nobody asked for answers nobody; its failures still reach the log, or a full disk
// would lose the page's data without a word.
void VYRLocalStorage::logFailures(const std::vector<WebStorageOutcome>& outcomes) {
  for (const auto& outcome : outcomes)
    if (!outcome.ok) logLine("%@", {outcome.text});
}

void VYRLocalStorage::inBackground(std::vector<WebStorageOutcome> (*work)(platform::FileSystem&, WebStorageLaunch&),
                                   const std::optional<std::string>& callbackId, const char* nothingDone) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  std::weak_ptr<VYRCommandDelegate> asker = delegate;
  auto state = state_;
  platform::FileSystem& files = platform::current().fileSystem();
  platform::RunLoop& loop = platform::current().runLoop();
  delegate->runInBackground([=, &files, &loop] {
    platform::assertBackgroundThread();
    std::vector<WebStorageOutcome> outcomes;
    {
      std::lock_guard lock(webStorageLock());
      outcomes = work(files, *state);
    }
    loop.post([=] {
      if (auto alive = asker.lock()) answer(*alive, outcomes, callbackId, nothingDone);
    });
  });
}

void VYRLocalStorage::backup(const VYRInvokedUrlCommand& command) {
  inBackground(&VYRLocalStorage::backupPairs, command.callbackId(), "Nothing to back up.");
}

void VYRLocalStorage::restore(const VYRInvokedUrlCommand& command) {
  inBackground(&VYRLocalStorage::retryRestores, command.callbackId(), "Nothing to restore.");
}

void VYRLocalStorage::recordDeletion(const VYRInvokedUrlCommand& command) {
  auto text = [&](std::size_t index) {
    auto argument = command.argumentAtIndex(index);
    return argument && argument->isString() ? argument->asString() : std::string();
  };
  auto line = webstorage::deletionLine(text(0), text(1), text(2));
  auto delegate = commandDelegate();
  if (!line || !delegate) return;
  auto state = state_;
  platform::FileSystem& files = platform::current().fileSystem();
  delegate->runInBackground([state, line = *line, &files] {
    std::lock_guard guard(webStorageLock());
    // This run's backups follow the deletion even if its record cannot be written.
    state->deletions.add(line);
    auto lock = files.lockFile(webstorage::lockFileIn(state->folder), kLockWaitSeconds);
    Expected<void> recorded = lock ? files.appendLine(webstorage::deletionsFileIn(state->folder), line)
                                   : Expected<void>(fail(lock.error()));
    if (!recorded) logLine("Error in VYRLocalStorage recording the page's deletion: %@", {recorded.error()});
  });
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

void VYRLocalStorage::backupNow() {
  platform::assertMainThread();
  std::lock_guard lock(webStorageLock());
  logFailures(backupPairs(platform::current().fileSystem(), *state_));
}

void VYRLocalStorage::onDidEnterBackground() {
  if (VYRViewController::appExitsOnSuspend()) {
    backupNow();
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

// The end's backup is done when the app ends: at once, on the main thread.
void VYRLocalStorage::onAppTerminate() { backupNow(); }

}  // namespace vyr
