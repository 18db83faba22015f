// The web storage copies stopped at every step: for the backup and the restore of each pair,
// the process is ended at each step that changes a file (found by counting the steps), and the
// disk is full from each step on. After each, every pair still holds one whole copy of its
// newest data, and a reader after the next launch sees it. The test prints the table.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iomanip>
#include <iostream>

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
    app.config("");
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

}  // namespace
}  // namespace vyr
