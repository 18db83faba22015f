// The web storage copies stopped at every step: for the backup and the restore of each pair,
// the process is ended at each step that changes a file (found by counting the steps), and the
// disk is full from each step on. After each, every pair still holds one whole copy of its
// newest data, and a reader after the next launch sees it. The test prints the table.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <thread>

#include "host/testing/WebStorageTestSupport.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using testing::SqliteTestDatabase;

enum class Fault { Kill, DiskFull };

class WebStorageCrashTest : public testing::WebStorageTest {
 protected:
  void SetUp() override {
    WebStorageTest::SetUp();
    configure("");
  }
  // The next fork must not copy a platform's worker threads.
  void uninstall() {
    vc.reset();
    sim.reset();
    platform::install(nullptr);
  }
  void resetHome() {
    uninstall();
    fs::remove_all(home);
    fs::create_directories(home);
  }
  // Runs `operation` in a child process with the fault at `step` (none: no fault, and the
  // steps taken are written to `stepsFile`); the child ends at once where it is killed.
  void runChild(const std::function<void()>& operation, std::optional<std::pair<int, Fault>> fault) {
    fs::path stepsFile = home.string() + ".steps";
    pid_t pid = ::fork();
    if (pid == 0) {
      installOverHome();
      if (fault && fault->second == Fault::Kill)
        sim->files().beforeStep = [at = fault->first](int step, const std::string&) {
          if (step == at) ::_exit(0);
        };
      if (fault && fault->second == Fault::DiskFull) sim->files().fillDiskAtStep(fault->first);
      operation();
      if (!fault) {
        std::ofstream out(stepsFile);
        for (const auto& step : sim->files().steps()) out << step << "\n";
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed, status " << status;
  }
  std::vector<std::string> countSteps(const std::function<void()>& setup, const std::function<void()>& operation) {
    resetHome();
    setup();
    runChild(operation, std::nullopt);
    std::ifstream in(home.string() + ".steps");
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) steps.push_back(line);
    fs::remove(home.string() + ".steps");
    return steps;
  }

  // For every step and fault: set up, run the operation with the fault, then check (which
  // launches again as the next run would) — true when no breach. Prints the table.
  void table(const std::string& title, const std::function<void()>& setup, const std::function<void()>& operation,
             const std::function<bool()>& check) {
    auto steps = countSteps(setup, operation);
    ASSERT_FALSE(steps.empty()) << title << ": the operation changed no file";
    std::cout << "\n" << title << " (" << steps.size() << " steps)\n";
    std::cout << std::left << std::setw(4) << "#" << std::setw(64) << "step" << std::setw(8) << "kill" << "disk full\n";
    int breaches = 0;
    for (int step = 1; step <= static_cast<int>(steps.size()) + 1; ++step) {
      std::string row[2];
      for (Fault fault : {Fault::Kill, Fault::DiskFull}) {
        resetHome();
        setup();
        runChild(operation, std::make_pair(step, fault));
        bool whole = check();
        uninstall();
        if (!whole) ++breaches;
        row[fault == Fault::Kill ? 0 : 1] = whole ? "ok" : "BREACH";
      }
      std::string name = step <= static_cast<int>(steps.size()) ? steps[step - 1] : "(after the last step)";
      std::cout << std::setw(4) << step << std::setw(64) << name << std::setw(8) << row[0] << row[1] << "\n";
    }
    EXPECT_EQ(breaches, 0) << title;
  }

  // The app's next launch, with the disk back to normal: it finishes what was left.
  void nextLaunch() { launch(); }
  // What the next launch does first: finish or undo what a stop left, and nothing else.
  void recoverOnly() {
    installOverHome();
    for (const auto& pair : VYRLocalStorage::createBackupInfoWithCloudBackup(true))
      EXPECT_TRUE(pair.recover(sim->fileSystem()));
    uninstall();
  }
  // The engine, running, writes the newest value; it keeps the database open (until the end).
  static void engineWrites(const fs::path& file) { (new SqliteTestDatabase(file))->set("counter", "new"); }
  // One launch's end later, with the disk back to normal, the backup holds `value` too.
  bool backsUpLater(const fs::path& backup, const std::string& value) {
    end();
    return read(backup) == value;
  }
};

const auto kOld = platform::FileTime::clock::now() - std::chrono::hours(2);

void writeDated(const fs::path& file, const std::string& value) {
  SqliteTestDatabase::write(file, "counter", value);
  fs::last_write_time(file, kOld);
}

// The end's backup, while the engine still has the database open with its newest rows in the -wal.
TEST_F(WebStorageCrashTest, BackupOfTheLocalStorageDatabase) {
  auto setup = [&] {
    writeDated(localStorageBackup(), "old");
    writeDated(liveLocalStorage(), "old");
  };
  auto operation = [&] {
    launch();
    engineWrites(liveLocalStorage());
    end();
  };
  auto check = [&] {
    recoverOnly();
    auto backup = read(localStorageBackup());
    nextLaunch();
    return read(liveLocalStorage()) == "new" && (backup == "old" || backup == "new") &&
           backsUpLater(localStorageBackup(), "new");
  };
  table("backup: localStorage database", setup, operation, check);
}

TEST_F(WebStorageCrashTest, BackupOfTheIndexedDatabases) {
  auto setup = [&] {
    for (const char* database : {"D1", "D2"}) {
      writeDated(indexedDbBackup() / database / "IndexedDB.sqlite3", "old");
      writeDated(indexedDbFile(database), "old");
    }
  };
  auto operation = [&] {
    launch();
    engineWrites(indexedDbFile("D1"));
    SqliteTestDatabase::write(indexedDbFile("D2"), "counter", "new");
    end();
  };
  auto check = [&] {
    recoverOnly();
    auto one = read(indexedDbBackup() / "D1" / "IndexedDB.sqlite3");
    auto two = read(indexedDbBackup() / "D2" / "IndexedDB.sqlite3");
    nextLaunch();
    // The backup folder is the old one or the new one, never a mix.
    return read(indexedDbFile("D1")) == "new" && read(indexedDbFile("D2")) == "new" &&
           ((one == "old" && two == "old") || (one == "new" && two == "new")) &&
           backsUpLater(indexedDbBackup() / "D1" / "IndexedDB.sqlite3", "new");
  };
  table("backup: websql databases (the IndexedDB folder)", setup, operation, check);
}

TEST_F(WebStorageCrashTest, RestoreOfTheLocalStorageDatabase) {
  auto setup = [&] {
    writeDated(localStorageBackup(), "saved");
    // The live file was lost; a -wal and -shm of other content stayed.
    fs::path other = home / "other.db";
    {
      SqliteTestDatabase stale(other);
      stale.set("counter", "stale");
      fs::create_directories(liveLocalStorage().parent_path());
      fs::copy_file(other.string() + "-wal", liveLocalStorage().string() + "-wal");
      fs::copy_file(other.string() + "-shm", liveLocalStorage().string() + "-shm");
    }
    fs::remove(other);
  };
  auto check = [&] {
    nextLaunch();
    return read(liveLocalStorage()) == "saved" && read(localStorageBackup()) == "saved";
  };
  table("restore: localStorage database", setup, [&] { launch(); }, check);
}

TEST_F(WebStorageCrashTest, RestoreOfTheIndexedDatabases) {
  auto setup = [&] {
    writeDated(indexedDbBackup() / "D1" / "IndexedDB.sqlite3", "saved");
    writeDated(indexedDbBackup() / "D2" / "IndexedDB.sqlite3", "saved");
    // The databases were lost; the origin's folder and a stray -wal stayed.
    fs::create_directories(liveIndexedDb() / "D1");
    std::ofstream(liveIndexedDb() / "D1" / "IndexedDB.sqlite3-wal") << "stale";
  };
  auto check = [&] {
    nextLaunch();
    return read(indexedDbFile("D1")) == "saved" && read(indexedDbFile("D2")) == "saved" &&
           !fs::exists(indexedDbFile("D1").string() + "-wal") &&
           read(indexedDbBackup() / "D1" / "IndexedDB.sqlite3") == "saved";
  };
  table("restore: websql databases (the IndexedDB folder)", setup, [&] { launch(); }, check);
}

// A database of rows `counter` = `value` and `other` = "kept", dated two hours ago; an
// IndexedDB database also keeps its own name, as the engine's do.
void writeRows(const fs::path& file, const std::string& value, const std::string& databaseName = "") {
  fs::create_directories(file.parent_path());
  {
    SqliteTestDatabase db(file);
    db.set("counter", value);
    db.set("other", "kept");
    if (!databaseName.empty())
      db.run("CREATE TABLE IDBDatabaseInfo (key TEXT, value TEXT); INSERT INTO IDBDatabaseInfo VALUES ('DatabaseName', '" +
             databaseName + "')");
  }
  fs::last_write_time(file, kOld);
}

// The restore fails (the disk full from each step on, or the app killed there), then the page
// opens its storage and the engine makes a database of its new value: the backup's rows are
// never lost, whatever the next launch finds.
TEST_F(WebStorageCrashTest, RestoreFailingThenThePageOpeningStorage) {
  auto setup = [&] { writeRows(localStorageBackup(), "saved"); };
  auto operation = [&] {
    launch();
    engineWrites(liveLocalStorage());
    end();
  };
  auto check = [&] {
    nextLaunch();
    return read(liveLocalStorage(), "other") == "kept" && read(localStorageBackup(), "other") == "kept";
  };
  table("restore failing, then the page opening localStorage", setup, operation, check);
}

// A damaged live file (garbage) is restored at the next launch; an emptied one (no rows) never
// replaces its backup. The page deleted nothing.
TEST_F(WebStorageCrashTest, DamagedAndEmptiedLiveFiles) {
  for (bool damaged : {true, false}) {
    auto setup = [&] {
      writeRows(localStorageBackup(), "old");
      fs::create_directories(liveLocalStorage().parent_path());
      std::ofstream(liveLocalStorage(), std::ios::binary) << (damaged ? std::string(8192, 'Z') : std::string());
    };
    auto operation = [&] {
      launch();
      end();
    };
    auto check = [&] {
      nextLaunch();
      bool kept = read(localStorageBackup(), "other") == "kept";
      return damaged ? kept && read(liveLocalStorage(), "other") == "kept" : kept;
    };
    table(damaged ? "a damaged live localStorage file" : "an emptied live localStorage file", setup, operation, check);
  }
}

// The page clears localStorage and deletes its IndexedDB database; the engine removes their
// files (localStorage only as it closes, after the end's backup). Wherever the app stops, the
// next launches never bring them back once the engine removed them.
TEST_F(WebStorageCrashTest, APageDeletionFollowedByACrash) {
  fs::path removed = home.string() + ".removed";
  auto setup = [&] {
    fs::remove(removed);
    for (const auto& file : {localStorageBackup(), liveLocalStorage()}) writeRows(file, "old");
    for (const auto& file : {indexedDbBackup() / "D1" / "IndexedDB.sqlite3", indexedDbFile("D1")}) writeRows(file, "old", "counts");
  };
  auto operation = [&] {
    launch();
    call("LocalStorage", "(none)", "recordDeletion", {Value("localStorage"), Value("clear")});
    call("LocalStorage", "(none)", "recordDeletion", {Value("indexedDB"), Value("deleteDatabase"), Value("counts")});
    fs::remove_all(liveIndexedDb() / "D1");
    std::ofstream(removed) << "yes";
    end();
    fs::remove(liveLocalStorage());
  };
  auto check = [&] {
    bool engineRemoved = fs::exists(removed);
    fs::remove(removed);
    nextLaunch();
    if (!engineRemoved) return read(liveLocalStorage(), "other") == "kept";
    bool gone = !fs::exists(indexedDbFile("D1")) && read(liveLocalStorage(), "other") != "kept";
    // Lost afterwards, the live files come back from the backups without the deleted data.
    end();
    fs::remove_all(library() / "WebKit");
    nextLaunch();
    return gone && !fs::exists(indexedDbFile("D1")) && read(liveLocalStorage(), "other") != "kept";
  };
  table("a page deletion, then a crash", setup, operation, check);
}

// Two processes of the app back up at once: they take turns on the backup folder's lock, and
// one that cannot get it in time is refused, logged and answered.
TEST_F(WebStorageCrashTest, TwoProcessesBackingUpAtOnce) {
  write(liveLocalStorage(), "1");
  write(indexedDbFile(), "1");
  launch();
  testing::SqliteTestDatabase engine(liveLocalStorage());
  uninstall();
  // A second process backs up in a loop while this one does.
  pid_t second = ::fork();
  if (second == 0) {
    installOverHome();
    for (int round = 0; round < 30; ++round) (void)VYRLocalStorage::restoreAtLaunch(true);
    ::_exit(0);
  }
  launch();
  for (int round = 1; round <= 30; ++round) {
    engine.set("counter", std::to_string(round));
    call("LocalStorage", "B" + std::to_string(round), "backup");
    for (const auto& answer : answers("B" + std::to_string(round)))
      EXPECT_EQ(answer.status, 1) << (answer.message ? answer.message->asString() : "");
  }
  int status = 0;
  ::waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read(localStorageBackup()), "30");
  EXPECT_EQ(read(indexedDbBackup() / "D1" / "IndexedDB.sqlite3"), "1");

  // The second process holds the lock, once this one has launched, for longer than a backup
  // waits.
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  uninstall();
  pid_t holder = ::fork();
  if (holder == 0) {
    char byte = 0;
    if (::read(go[0], &byte, 1) != 1) ::_exit(1);
    auto held = platform::localFileSystem().lockFile(backups() / "backup.lock", 1);
    byte = held ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    std::this_thread::sleep_for(std::chrono::duration<double>(VYRLocalStorage::kLockWaitSeconds + 2));
    ::_exit(0);
  }
  launch();
  char byte = 'g';
  ASSERT_EQ(::write(go[1], &byte, 1), 1);
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  engine.set("counter", "refused");
  call("LocalStorage", "R", "backup");
  auto refused = answers("R");
  ::waitpid(holder, &status, 0);
  ASSERT_EQ(refused.size(), 2u);
  for (const auto& answer : refused) {
    std::string text = answer.message ? answer.message->asString() : "";
    EXPECT_EQ(answer.status, 9) << text;
    EXPECT_NE(text.find("another process holds it"), std::string::npos) << text;
    EXPECT_TRUE(logged(text));
  }
  EXPECT_EQ(read(localStorageBackup()), "30");
}

}  // namespace
}  // namespace vyr
