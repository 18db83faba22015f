#include "host/VYRLocalStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "host/testing/WebStorageTestSupport.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using testing::SqliteTestDatabase;
using testing::WebStorageTest;
using Clock = platform::FileTime::clock;

void post(const char* name) { NotificationCenter::defaultCenter().post(name); }

class VYRLocalStorageTest : public WebStorageTest {
 protected:
  void SetUp() override {
    WebStorageTest::SetUp();
    configure("");
  }
  std::vector<std::pair<int, std::string>> results(const std::string& id) {
    std::vector<std::pair<int, std::string>> found;
    for (const auto& answer : answers(id)) found.emplace_back(answer.status, answer.message ? answer.message->asString() : "");
    return found;
  }
};

TEST_F(VYRLocalStorageTest, FirstLaunchWithNoStoredDataCopiesNothing) {
  launch();
  EXPECT_FALSE(storage().shouldBackup());
  EXPECT_FALSE(storage().shouldRestore());
  sim->files().clearSteps();
  call("LocalStorage", "B1", "backup");
  EXPECT_EQ(results("B1"), (std::vector<std::pair<int, std::string>>{{1, "Nothing to back up."}}));
  EXPECT_EQ(sim->files().steps(), std::vector<std::string>{});
  call("LocalStorage", "R1", "restore");
  EXPECT_EQ(results("R1"), (std::vector<std::pair<int, std::string>>{{1, "Nothing to restore."}}));
  EXPECT_EQ(storage().backupInfo().size(), 2u);
  EXPECT_EQ(storage().backupInfo()[0].label, "localStorage database");
  EXPECT_EQ(storage().backupInfo()[1].label, "websql databases");
}

// What the page last wrote sits in the -wal while the engine has the database open, and the
// main file keeps its old date: the set's newest date says a backup is due, and the copy holds
// the rows.
TEST_F(VYRLocalStorageTest, DataInTheWalIsBackedUpAndComesBackAfterTheLiveFilesAreLost) {
  launch();
  write(liveLocalStorage(), "1");
  write(indexedDbFile(), "1");
  call("LocalStorage", "B1", "backup");
  ASSERT_EQ(results("B1"), (std::vector<std::pair<int, std::string>>{{1, "Backed up: localStorage database"},
                                                                      {1, "Backed up: websql databases"}}));
  // The page hears both: the first answer asks it to keep the callback for the next.
  EXPECT_TRUE(answers("B1")[0].keepCallback);
  EXPECT_FALSE(answers("B1")[1].keepCallback);
  {
    SqliteTestDatabase engine(liveLocalStorage());
    SqliteTestDatabase indexed(indexedDbFile());
    auto old = Clock::now() - std::chrono::hours(1);
    engine.set("counter", "2");
    indexed.set("counter", "2");
    fs::last_write_time(liveLocalStorage(), old);
    fs::last_write_time(indexedDbFile(), old);
    EXPECT_TRUE(storage().shouldBackup());
    call("LocalStorage", "B2", "backup");
    EXPECT_EQ(results("B2").size(), 2u);
    EXPECT_EQ(read(localStorageBackup()), "2");
    EXPECT_EQ(read(indexedDbBackup() / "D1" / "IndexedDB.sqlite3"), "2");
    EXPECT_FALSE(fs::exists(localStorageBackup().string() + "-wal")) << "a backup is one self-contained file";
    end();
  }
  fs::remove_all(library() / "WebKit");
  launch();
  EXPECT_EQ(read(liveLocalStorage()), "2");
  EXPECT_EQ(read(indexedDbFile()), "2");
  EXPECT_TRUE(logged("Restored: localStorage database"));
  EXPECT_TRUE(logged("Restored: websql databases"));
}

// Copies keep the source's date, so a fresh backup is not newer than what it copied and a
// restored file is not newer than its backup: nothing moves again until the page writes.
TEST_F(VYRLocalStorageTest, CopiesKeepTheDatesOfTheirSources) {
  write(liveLocalStorage(), "1");
  auto written = Clock::now() - std::chrono::hours(30);
  fs::last_write_time(liveLocalStorage(), written);
  launch();
  relaunch();
  EXPECT_EQ(fs::last_write_time(localStorageBackup()), written);
  // Lost between two runs.
  end();
  fs::remove(liveLocalStorage());
  launch();
  EXPECT_EQ(fs::last_write_time(liveLocalStorage()), written);
  EXPECT_FALSE(storage().shouldBackup());
  EXPECT_FALSE(storage().shouldRestore());
  sim->files().clearSteps();
  relaunch();
  EXPECT_EQ(sim->files().steps(), std::vector<std::string>{}) << "equal dates: nothing to copy either way";
}

// The engine writes a moment after the page, the last time as it closes, after the end's
// backup: the next launch backs that up before the engine opens the files again.
TEST_F(VYRLocalStorageTest, WhatTheEngineWroteAfterTheEndsBackupIsBackedUpAtTheNextLaunch) {
  write(liveLocalStorage(), "1");
  launch();
  end();
  ASSERT_EQ(read(localStorageBackup()), "1");
  {
    SqliteTestDatabase engine(liveLocalStorage());
    engine.set("counter", "2");
  }
  fs::last_write_time(liveLocalStorage(), Clock::now() + std::chrono::seconds(5));
  installOverHome();
  std::optional<bool> webViewAtBackup;
  sim->files().beforeStep = [&](int, const std::string& step) {
    if (step == "rename localstorage.appdata.db.new localstorage.appdata.db") webViewAtBackup = sim->lastWebView() != nullptr;
  };
  start();
  EXPECT_EQ(webViewAtBackup, false);
  EXPECT_EQ(read(localStorageBackup()), "2");
}

// A restore onto files the engine has open is undone by the engine; the page's restore only
// reports what the launch restored, before the engine existed, and leaves the live data alone.
TEST_F(VYRLocalStorageTest, RestoreHappensAtLaunchOnlyAndDropsAStaleWal) {
  write(liveLocalStorage(), "kept");
  launch();
  relaunch();
  // The main file is lost; a -wal of other content is left beside it.
  fs::remove(liveLocalStorage());
  {
    fs::path other = home / "other.db";
    SqliteTestDatabase stale(other);
    stale.set("counter", "stale");
    fs::copy_file(other.string() + "-wal", liveLocalStorage().string() + "-wal");
    fs::copy_file(other.string() + "-shm", liveLocalStorage().string() + "-shm");
  }
  installOverHome();
  // The restored file moves in before any web view (and so the engine's data manager) exists.
  std::optional<bool> webViewAtRestore;
  sim->files().beforeStep = [&](int, const std::string& step) {
    if (step == "rename file__0.localstorage.new file__0.localstorage") webViewAtRestore = sim->lastWebView() != nullptr;
  };
  start();
  EXPECT_EQ(webViewAtRestore, false);
  EXPECT_FALSE(fs::exists(liveLocalStorage().string() + "-wal"));
  EXPECT_EQ(read(liveLocalStorage()), "kept");
  call("LocalStorage", "R1", "restore");
  EXPECT_EQ(results("R1"), (std::vector<std::pair<int, std::string>>{{1, "Restored: localStorage database"}}));

  // Later in the run the page writes anew; asking for a restore does not undo it.
  write(liveLocalStorage(), "newer");
  call("LocalStorage", "R2", "restore");
  EXPECT_EQ(read(liveLocalStorage()), "newer");
}

// The page tells of its deletions as it makes them (the engine writes them a moment later, or
// only as it closes): clearing localStorage and deleting an IndexedDB database do not come
// back, while a database missing without the page deleting it was lost and comes back.
TEST_F(VYRLocalStorageTest, DataThePageDeletedDoesNotComeBack) {
  write(liveLocalStorage(), "1");
  for (const char* database : {"D1", "D2", "D3"}) {
    write(indexedDbFile(database), "1");
    SqliteTestDatabase(indexedDbFile(database))
        .run(std::string("CREATE TABLE IDBDatabaseInfo (key TEXT, value TEXT); INSERT INTO IDBDatabaseInfo VALUES ('DatabaseName', 'name ") +
             database + "')");
  }
  launch();
  relaunch();
  ASSERT_TRUE(fs::exists(indexedDbBackup() / "D2" / "IndexedDB.sqlite3"));
  call("LocalStorage", "(none)", "recordDeletion", {Value("localStorage"), Value("clear")});
  call("LocalStorage", "(none)", "recordDeletion", {Value("indexedDB"), Value("deleteDatabase"), Value("name D2")});
  EXPECT_TRUE(fs::exists(backups() / "page-deletions"));
  // The engine has written the clear only as it closes, after the end's backup.
  end();
  fs::remove(liveLocalStorage());
  fs::remove_all(liveIndexedDb() / "D2");
  // D3 is lost: the page did not delete it.
  fs::remove_all(liveIndexedDb() / "D3");
  launch();
  EXPECT_FALSE(fs::exists(liveLocalStorage()));
  EXPECT_FALSE(fs::exists(localStorageBackup()));
  EXPECT_FALSE(fs::exists(liveIndexedDb() / "D2"));
  EXPECT_FALSE(fs::exists(indexedDbBackup() / "D2"));
  EXPECT_EQ(read(indexedDbFile("D3")), "1");
  EXPECT_EQ(read(indexedDbFile("D1")), "1");
  EXPECT_FALSE(fs::exists(backups() / "page-deletions")) << "the backups hold the deletions now";
}

// Data missing at launch whose restore failed was lost, not deleted: the pair is not backed
// up (its backup would take the loss) until a restore succeeds, when the page asks before the
// engine has made the live file anew, or at the next launch, which replaces what the engine
// made meanwhile.
TEST_F(VYRLocalStorageTest, AFailedRestoreKeepsTheBackupUntilARestoreSucceeds) {
  write(liveLocalStorage(), "1");
  launch();
  relaunch();
  end();
  for (bool pageAsksFirst : {true, false}) {
    fs::remove(liveLocalStorage());
    installOverHome();
    sim->files().fillDiskAtStep(1);
    start();
    ASSERT_FALSE(fs::exists(liveLocalStorage()));
    EXPECT_FALSE(storage().state().restores.at(0).ok);
    EXPECT_NE(storage().state().restores.at(0).text.find("Error in VYRLocalStorage (localStorage database) restore: "),
              std::string::npos);
    sim->files().fillDiskAtStep(std::nullopt);
    if (pageAsksFirst) {
      call("LocalStorage", "R1", "restore");
      EXPECT_EQ(results("R1"), (std::vector<std::pair<int, std::string>>{{1, "Restored: localStorage database"}}));
      EXPECT_EQ(read(liveLocalStorage()), "1");
      end();
      continue;
    }
    // The page opens its storage: the engine makes an empty database and writes anew.
    write(liveLocalStorage(), "new");
    call("LocalStorage", "B1", "backup");
    EXPECT_EQ(results("B1"), (std::vector<std::pair<int, std::string>>{
                                 {9, "Error in VYRLocalStorage (localStorage database) backup: not backed up until its "
                                     "failed restore has succeeded"}}));
    call("LocalStorage", "R2", "restore");
    auto retried = results("R2");
    ASSERT_EQ(retried.size(), 1u);
    EXPECT_EQ(retried[0].second, "Error in VYRLocalStorage (localStorage database) restore: the live item was made since: "
                                 "the restore waits for the next launch");
    end();
    EXPECT_EQ(read(localStorageBackup()), "1");
    launch();
    EXPECT_EQ(read(liveLocalStorage()), "1");
    EXPECT_TRUE(logged("Restored: localStorage database"));
    EXPECT_FALSE(fs::exists(localStorageBackup().string() + ".restore-pending"));
  }
}

// A live database that is damaged, or holds no rows while its backup holds some and the page
// deleted nothing, never replaces the backup; emptied by the page's clear, it does.
TEST_F(VYRLocalStorageTest, DamagedOrEmptiedLiveDatabasesNeverReplaceTheBackup) {
  struct Case {
    const char* name;
    std::string bytes;
    bool pageCleared;
    const char* refusal;
  };
  for (const Case& c : {Case{"damaged", std::string(8192, 'Z'), false, " is damaged: its backup is kept"},
                        Case{"emptied", "", false, " holds no rows while its backup holds 1: its backup is kept"},
                        Case{"cleared by the page", "", true, nullptr}}) {
    fs::remove_all(home);
    write(liveLocalStorage(), "1");
    launch();
    if (c.pageCleared) call("LocalStorage", "(none)", "recordDeletion", {Value("localStorage"), Value("clear")});
    std::ofstream(liveLocalStorage(), std::ios::binary | std::ios::trunc) << c.bytes;
    fs::last_write_time(liveLocalStorage(), Clock::now() + std::chrono::seconds(5));
    call("LocalStorage", "B1", "backup");
    auto got = results("B1");
    ASSERT_EQ(got.size(), 1u) << c.name;
    if (c.refusal) {
      EXPECT_EQ(got[0].first, 9) << c.name;
      EXPECT_TRUE(got[0].second.ends_with(c.refusal)) << got[0].second;
      EXPECT_EQ(read(localStorageBackup()), "1") << c.name;
    } else {
      EXPECT_EQ(got[0], (std::pair<int, std::string>{1, "Backed up: localStorage database"}));
      EXPECT_EQ(read(localStorageBackup()), std::nullopt);
    }
    end();
  }
}

// The engine leaves its -wal when it ends; the launch folds it into the database before the
// engine opens it again, keeping the database's newest date: nothing reads as newly written.
TEST_F(VYRLocalStorageTest, TheLaunchFoldsTheWalTheEngineLeft) {
  write(liveLocalStorage(), "1");
  launch();
  end();
  {
    auto* engine = new SqliteTestDatabase(liveLocalStorage());
    engine->set("counter", "2");
    // The engine's process ends without closing: its -wal stays (its -shm, an index of the
    // -wal, is made anew by the next reader).
    fs::copy_file(liveLocalStorage(), home / "main");
    fs::copy_file(liveLocalStorage().string() + "-wal", home / "wal");
    delete engine;
    fs::remove(liveLocalStorage());
    fs::copy_file(home / "main", liveLocalStorage());
    fs::copy_file(home / "wal", liveLocalStorage().string() + "-wal");
  }
  auto dated = Clock::now() - std::chrono::hours(1);
  fs::last_write_time(localStorageBackup(), dated - std::chrono::hours(2));
  fs::last_write_time(liveLocalStorage(), dated - std::chrono::hours(1));
  fs::last_write_time(liveLocalStorage().string() + "-wal", dated);
  launch();
  EXPECT_FALSE(fs::exists(liveLocalStorage().string() + "-wal"));
  EXPECT_EQ(read(liveLocalStorage()), "2");
  EXPECT_EQ(read(localStorageBackup()), "2");
  EXPECT_EQ(fs::last_write_time(liveLocalStorage()), dated);
  sim->files().clearSteps();
  relaunch();
  EXPECT_EQ(sim->files().steps(), std::vector<std::string>{}) << "the fold made nothing newer";
}

TEST_F(VYRLocalStorageTest, EachPairAnswersForItsOwnCopy) {
  launch();
  write(liveLocalStorage(), "1");
  write(indexedDbFile(), "1");
  // The IndexedDB copy fails: its folder's first database copy finds the disk full.
  sim->files().clearSteps();
  sim->files().beforeStep = [&](int, const std::string& step) {
    if (step.rfind("copyDatabase IndexedDB", 0) == 0) sim->files().fillDiskAtStep(1);
  };
  call("LocalStorage", "B1", "backup");
  auto got = results("B1");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::pair<int, std::string>{1, "Backed up: localStorage database"}));
  EXPECT_EQ(got[1].first, 9);
  EXPECT_EQ(got[1].second.rfind("Error in VYRLocalStorage (websql databases) backup: ", 0), 0u) << got[1].second;
  EXPECT_NE(got[1].second.find("No space left on device"), std::string::npos) << got[1].second;
  EXPECT_TRUE(logged(got[1].second));
  EXPECT_FALSE(fs::exists(indexedDbBackup()));
  EXPECT_FALSE(fs::exists(indexedDbBackup().string() + ".new")) << "the part written is not left";
}

// File dates are coarse: a commit just after the copy may bear the date the copy was dated
// with. A copy of a source written that lately is dated a moment earlier, so the source still
// reads as newer and the commit is copied by the next backup.
TEST_F(VYRLocalStorageTest, ACommitThatKeepsTheDateOfTheCopyIsStillBackedUp) {
  launch();
  fs::create_directories(liveLocalStorage().parent_path());
  SqliteTestDatabase engine(liveLocalStorage());
  engine.set("counter", "1");
  auto dated = [&] { return std::max(fs::last_write_time(liveLocalStorage()), fs::last_write_time(liveLocalStorage().string() + "-wal")); };
  auto before = dated();
  call("LocalStorage", "B1", "backup");
  ASSERT_EQ(read(localStorageBackup()), "1");
  EXPECT_LT(fs::last_write_time(localStorageBackup()), before);
  // The next commit, with the date the copy was taken at.
  engine.set("counter", "2");
  fs::last_write_time(liveLocalStorage().string() + "-wal", before);
  fs::last_write_time(liveLocalStorage(), before);
  EXPECT_TRUE(storage().shouldBackup());
  call("LocalStorage", "B2", "backup");
  EXPECT_EQ(read(localStorageBackup()), "2");
}

// The page's backups and restores copy on the background queue and answer on the main thread.
TEST_F(VYRLocalStorageTest, ThePagesBackupCopiesOffTheMainThread) {
  launch();
  write(liveLocalStorage(), "1");
  std::optional<bool> onMain;
  sim->files().beforeStep = [&](int, const std::string& step) {
    if (step.rfind("copyDatabase", 0) == 0) onMain = platform::onMainThread();
  };
  call("LocalStorage", "B1", "backup");
  EXPECT_EQ(onMain, false);
  EXPECT_EQ(results("B1"), (std::vector<std::pair<int, std::string>>{{1, "Backed up: localStorage database"}}));
  EXPECT_FALSE(logged("THREAD WARNING: ['LocalStorage'] took")) << "no action waits on the copy";
}

// What a copy stopped part way left (its SQLite journal too) goes at the next launch.
TEST_F(VYRLocalStorageTest, WhatAStoppedCopyLeftGoesWithIt) {
  write(liveLocalStorage(), "1");
  launch();
  end();
  for (const char* left : {".new", ".new-journal"}) std::ofstream(localStorageBackup().string() + left) << "part";
  launch();
  EXPECT_FALSE(fs::exists(localStorageBackup().string() + ".new"));
  EXPECT_FALSE(fs::exists(localStorageBackup().string() + ".new-journal"));
  EXPECT_EQ(read(localStorageBackup()), "1");
}

// Focus comes and goes on a desktop all the time; the app going to the background (its window
// iconified) and its end are when to back up.
TEST_F(VYRLocalStorageTest, BacksUpInTheBackgroundAndAtTheEndNotOnFocusChanges) {
  launch();
  write(liveLocalStorage(), "1");
  post(notifications::kAppWillResignActive);
  sim->background().waitIdle();
  EXPECT_FALSE(fs::exists(localStorageBackup()));
  post(notifications::kAppDidEnterBackground);
  sim->background().waitIdle();
  EXPECT_EQ(read(localStorageBackup()), "1");
  write(indexedDbFile(), "1");
  // The end's backup is done when will-terminate returns, without waiting for the background.
  post(notifications::kAppWillTerminate);
  EXPECT_EQ(read(indexedDbBackup() / "D1" / "IndexedDB.sqlite3"), "1");
}

TEST_F(VYRLocalStorageTest, ABackupNobodyAskedForLogsWhatFailed) {
  launch();
  const std::string failed = "Error in VYRLocalStorage (localStorage database) backup: ";
  auto loggedFailure = [&] {
    for (const auto& line : sim->logLines())
      if (line.rfind(failed, 0) == 0 && line.find("No space left on device") != std::string::npos) return true;
    return false;
  };
  // In the background, and at the end.
  for (const char* moment : {notifications::kAppDidEnterBackground, notifications::kAppWillTerminate}) {
    sim->clearLog();
    write(liveLocalStorage(), moment);
    sim->files().fillDiskAtStep(1);
    post(moment);
    sim->background().waitIdle();
    sim->files().fillDiskAtStep(std::nullopt);
    EXPECT_TRUE(loggedFailure()) << moment;
  }
}

TEST_F(VYRLocalStorageTest, AnAppThatExitsOnSuspendBacksUpAtOnce) {
  app.info("<key>UIApplicationExitsOnSuspend</key><true/>");
  launch();
  write(liveLocalStorage(), "1");
  post(notifications::kAppDidEnterBackground);
  EXPECT_EQ(read(localStorageBackup()), "1");
}

// "local" keeps the backups out of the user's backups: the folder holds a cache directory tag.
TEST_F(VYRLocalStorageTest, TheLocalTypeTagsTheBackupFolderAndCloudRemovesTheTag) {
  struct Case {
    const char* preference;
    bool tagged;
    bool storeForBackup;
  };
  for (const Case& c : {Case{R"(<preference name="BackupWebStorage" value="local"/>)", true, false},
                        Case{"", false, true}}) {
    configure(c.preference);
    launch();
    std::ifstream tag(backups() / "CACHEDIR.TAG");
    std::string first;
    std::getline(tag, first);
    EXPECT_EQ(first == "Signature: 8a477f597d28d172789f06886806bc55", c.tagged) << c.preference;
    EXPECT_EQ(sim->userDefaults().objectForKey("WebKitStoreWebDataForBackup"), Value(c.storeForBackup)) << c.preference;
    EXPECT_NE(storageService(), nullptr);
    end();
  }
}

TEST_F(VYRLocalStorageTest, ATypeNeitherLocalNorCloudHasNoService) {
  configure(R"(<preference name="BackupWebStorage" value="none"/>)");
  write(liveLocalStorage(), "1");
  launch();
  EXPECT_EQ(storageService(), nullptr);
  end();
  EXPECT_FALSE(fs::exists(localStorageBackup()));
}

// The database folders in the user defaults point into the app's home; one left at an old home
// moves to the platform's home folder, through the defaults (whose own next write would undo an
// edit of their file).
TEST_F(VYRLocalStorageTest, DatabaseLocationsOutsideTheHomeAreFixedThroughTheUserDefaults) {
  installOverHome();
  auto& defaults = sim->userDefaults();
  defaults.setObject("WebDatabaseDirectory", Value("/old/home/Library/Caches"));
  // The same start but another folder: not inside the home.
  defaults.setObject("WebKitLocalStorageDatabasePathPreferenceKey", Value(home.string() + "-old/Library/WebKit"));
  defaults.synchronize();
  sim->relaunchUserDefaults();
  start();
  EXPECT_TRUE(logged("Fix applied for database locations?: YES"));
  sim->relaunchUserDefaults();
  EXPECT_EQ(sim->userDefaults().stringForKey("WebDatabaseDirectory"), (home / "Library" / "Caches").string());
  EXPECT_EQ(sim->userDefaults().stringForKey("WebKitLocalStorageDatabasePathPreferenceKey"),
            (home / "Library" / "Caches").string());
  sim->clearLog();
  relaunch();
  EXPECT_FALSE(logged("Fix applied for database locations?: YES")) << "nothing left to fix";
}

// An older layout's folder "WebKit/LocalStorage" differs from the engine's "WebKit/localstorage"
// only by case: where the file system takes them for one folder (here: a link makes them one),
// the migration must not take the live file for an old backup and remove it.
TEST_F(VYRLocalStorageTest, OlderLayoutsNeverReachTheLiveDataOrTheServicesBackups) {
  configure(R"(<preference name="BackupWebStorage" value="local"/>)");
  write(liveLocalStorage(), "live");
  fs::create_directory_symlink("localstorage", library() / "WebKit" / "LocalStorage");
  launch();
  EXPECT_EQ(read(liveLocalStorage()), "live");
  EXPECT_FALSE(fs::exists(library() / "Caches" / "file__0.localstorage"));
  end();

  // With "cloud", an older layout's backups are the service's own files: they stay.
  configure("");
  launch();
  relaunch();
  EXPECT_EQ(read(localStorageBackup()), "live");
  EXPECT_FALSE(logged("Removing old webstorage backup: '" + localStorageBackup().string() + "'."));
}

// An older layout's backup in a folder of its own is restored to its place and then removed,
// but only once its copy is in place.
TEST_F(VYRLocalStorageTest, AnOlderLayoutsBackupGoesOnlyAfterItsCopySucceeded) {
  configure(R"(<preference name="BackupWebStorage" value="local"/>)");
  fs::path old = library() / "WebKit" / "LocalStorage" / "Databases.db";
  fs::path target = library() / "Caches" / "Databases.db";
  write(old, "old");
  installOverHome();
  sim->files().fillDiskAtStep(1);
  start();
  EXPECT_TRUE(logged("Restoring old webstorage backup. From: '" + old.string() + "' To: '" + target.string() + "'."));
  EXPECT_EQ(read(old), "old");
  EXPECT_FALSE(fs::exists(target));
  sim->files().fillDiskAtStep(std::nullopt);
  relaunch();
  EXPECT_EQ(read(target), "old");
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(logged("Removing old webstorage backup: '" + old.string() + "'."));
}

}  // namespace
}  // namespace vyr
