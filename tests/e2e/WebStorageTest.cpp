// The page's stored data in the real engine: a page writes localStorage and IndexedDB, the
// program ends (and backs them up), the engine's live files are lost, and the next launch
// restores them before the engine opens them: the page reads its values again.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/testing/SqliteTestDatabase.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

namespace fs = std::filesystem;

const char* kPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
document.addEventListener('deviceready', function () {
  var stored = localStorage.getItem('counter');
  var open = indexedDB.open('counts', 1);
  open.onupgradeneeded = function () { open.result.createObjectStore('counts'); };
  open.onsuccess = function () {
    var db = open.result;
    var get = db.transaction('counts').objectStore('counts').get('counter');
    get.onsuccess = function () {
      console.log('read localStorage=' + stored + ' indexedDB=' + get.result);
      var next = (Number(stored) || 0) + 1;
      localStorage.setItem('counter', String(next));
      var write = db.transaction('counts', 'readwrite');
      write.objectStore('counts').put(next, 'counter');
      write.oncomplete = function () { console.log('stored ' + next); };
    };
  };
});
</script></body></html>)";

// Clears what the first page stored: localStorage and the IndexedDB database.
const char* kClearingPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
document.addEventListener('deviceready', function () {
  localStorage.clear();
  var deleting = indexedDB.deleteDatabase('counts');
  deleting.onsuccess = function () { console.log('cleared'); };
});
</script></body></html>)";

class WebStorageStory : public HostStory {
 protected:
  fs::path home() const { return fs::path(std::getenv("XDG_DATA_HOME")) / "veyra" / "org.veyra.e2e"; }
  fs::path liveLocalStorage() const { return home() / "Library" / "WebKit" / "localstorage" / "file__0.localstorage"; }

  bool logged(const std::string& line, double seconds = 15) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      std::ifstream in(log_);
      for (std::string l; std::getline(in, l);)
        if (l == line) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
  // `largestFile`: no file the program (and the engine it starts) writes may grow past it, as on
  // a disk that is full.
  void run(std::optional<rlim_t> largestFile = std::nullopt) {
    fs::remove(log_);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (largestFile) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{*largestFile, *largestFile};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execl(VYR_VEYRA_BINARY, "veyra", "run", appDir.c_str(), "--log-file", log_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // SIGTERM: the program ends as a desktop ends it, with will-terminate.
  int end() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return status;
  }
  // The engine writes localStorage a moment (some 0.4 s) after the page: wait until its files
  // (read from a copy, so as not to disturb it) hold the value (none: the page cleared it).
  bool engineWroteLocalStorage(const std::optional<std::string>& value) {
    fs::path copy = scratch() / "peek";
    for (int i = 0; i < 200; ++i) {
      fs::remove_all(copy);
      fs::create_directories(copy);
      std::error_code ec;
      for (const char* suffix : {"", "-wal"})
        fs::copy_file(liveLocalStorage().string() + suffix, copy / (std::string("db") + suffix), ec);
      // The engine keeps UTF-16 text: a digit is the digit and a zero byte, read as the digit.
      if (testing::SqliteTestDatabase::read(copy / "db", "counter") == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The engine's processes outlive the program by a moment, and close (and write) their
  // databases as they end: whether any process still has `file` open.
  static bool openAnywhere(const fs::path& file) {
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
      std::error_code fdError;
      for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
        std::error_code linkError;
        if (fs::read_symlink(fd.path(), linkError) == file) return true;
      }
    }
    return false;
  }
  void loseLiveFiles() {
    fs::remove_all(home() / "Library" / "WebKit" / "localstorage");
    fs::remove_all(home() / "Library" / "WebKit" / "databases");
  }
  fs::path backups() const { return home() / "Documents" / "Backups"; }
  fs::path log_ = scratch() / "webstorage.log";
  pid_t pid_ = -1;
};

TEST_F(WebStorageStory, StoredDataLostBetweenRunsComesBackAtTheNextLaunch) {
  writeApp("", kPage);
  run();
  ASSERT_TRUE(logged("read localStorage=null indexedDB=undefined"));
  ASSERT_TRUE(logged("stored 1"));
  ASSERT_TRUE(engineWroteLocalStorage("1"));
  int status = end();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  fs::path backups = home() / "Documents" / "Backups";
  EXPECT_TRUE(fs::exists(backups / "localstorage.appdata.db"));
  EXPECT_TRUE(fs::is_directory(backups / "websqldbs.appdata.db"));

  // The engine's files are lost.
  fs::remove_all(home() / "Library" / "WebKit" / "localstorage");
  fs::remove_all(home() / "Library" / "WebKit" / "databases");
  run();
  EXPECT_TRUE(logged("Restored: localStorage database"));
  EXPECT_TRUE(logged("Restored: websql databases"));
  EXPECT_TRUE(logged("read localStorage=1 indexedDB=1"));
  EXPECT_TRUE(logged("stored 2"));
  end();
}

// What the page deleted stays deleted, even when the engine's files are lost afterwards.
TEST_F(WebStorageStory, DataThePageDeletedDoesNotComeBack) {
  writeApp("", kPage);
  run();
  ASSERT_TRUE(logged("stored 1"));
  ASSERT_TRUE(engineWroteLocalStorage("1"));
  end();
  writeFile("www/index.html", kClearingPage);
  run();
  ASSERT_TRUE(logged("cleared"));
  ASSERT_TRUE(engineWroteLocalStorage(std::nullopt));
  end();
  fs::remove_all(home() / "Library" / "WebKit" / "localstorage");
  fs::remove_all(home() / "Library" / "WebKit" / "databases");
  writeFile("www/index.html", kPage);
  run();
  EXPECT_TRUE(logged("read localStorage=null indexedDB=undefined"));
  end();
}

// The page deletes its IndexedDB database and the app is killed before any backup: the next
// launch does not take the emptied folder for lost data.
TEST_F(WebStorageStory, ADeletedDatabaseStaysDeletedAfterACrash) {
  writeApp("", kPage);
  run();
  ASSERT_TRUE(logged("stored 1"));
  ASSERT_TRUE(engineWroteLocalStorage("1"));
  end();
  writeFile("www/index.html", kClearingPage);
  run();
  ASSERT_TRUE(logged("cleared"));
  // The page's word of its deletion travels with the bridge's next batch, as the engine starts
  // deleting: the kill comes once the host has it.
  auto recorded = [&] {
    std::ifstream in(backups() / "page-deletions");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("deleteDatabase") != std::string::npos;
  };
  for (int i = 0; i < 200 && !recorded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(recorded());
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  writeFile("www/index.html", kPage);
  run();
  // The engine may not have written localStorage's clear before it was killed: what its files
  // hold is read, never a restore.
  EXPECT_TRUE(logged("read localStorage=null indexedDB=undefined") || logged("read localStorage=1 indexedDB=undefined", 0));
  EXPECT_FALSE(logged("Restored: websql databases", 0));
  end();
}

// A restore that fails (here no file may grow past 160 KiB, as on a full disk) leaves the
// backup alone while the page, finding nothing, writes anew: the next launch restores it.
TEST_F(WebStorageStory, AFailedRestoreKeepsTheBackupUntilARestoreSucceeds) {
  writeApp("", kPage);
  run();
  ASSERT_TRUE(logged("stored 1"));
  // A large value makes the backup larger than the files the failing run may write.
  std::string fill = "localStorage.setItem('large', new Array(200001).join('x')); console.log('filled');";
  writeFile("www/fill.js", fill);
  ASSERT_TRUE(engineWroteLocalStorage("1"));
  end();
  writeFile("www/index.html", std::string(kPage).replace(std::string(kPage).find("<body>"), 6, "<body><script src=\"fill.js\"></script>"));
  run();
  ASSERT_TRUE(logged("filled"));
  ASSERT_TRUE(logged("stored 2"));
  ASSERT_TRUE(engineWroteLocalStorage("2"));
  end();
  ASSERT_GT(fs::file_size(backups() / "localstorage.appdata.db"), 256 * 1024u);
  writeFile("www/index.html", kPage);

  loseLiveFiles();
  run(160 * 1024);
  EXPECT_TRUE(logged("Restored: websql databases"));
  ASSERT_TRUE(logged("read localStorage=null indexedDB=2"));
  ASSERT_TRUE(logged("stored 1"));
  ASSERT_TRUE(engineWroteLocalStorage("1"));
  end();
  EXPECT_GT(fs::file_size(backups() / "localstorage.appdata.db"), 256 * 1024u) << "the backup was kept";

  run();
  EXPECT_TRUE(logged("Restored: localStorage database"));
  EXPECT_TRUE(logged("read localStorage=2 indexedDB=1"));
  end();
}

// Damaged live files (garbage where the databases were) are restored at the next launch, before
// the engine sees them; the backups are never replaced by them.
TEST_F(WebStorageStory, DamagedLiveFilesAreRestoredFromTheBackups) {
  writeApp("", kPage);
  run();
  ASSERT_TRUE(logged("stored 1"));
  ASSERT_TRUE(engineWroteLocalStorage("1"));
  end();
  std::vector<fs::path> databases;
  for (const auto& entry : fs::recursive_directory_iterator(home() / "Library" / "WebKit"))
    if (entry.path().filename() == "file__0.localstorage" || entry.path().filename() == "IndexedDB.sqlite3")
      databases.push_back(entry.path());
  ASSERT_EQ(databases.size(), 2u);
  for (const auto& database : databases) {
    for (int i = 0; i < 200 && openAnywhere(database); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_FALSE(openAnywhere(database)) << database;
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(database.string() + suffix);
    std::ofstream(database, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
  }
  run();
  EXPECT_TRUE(logged("Restored: localStorage database"));
  EXPECT_TRUE(logged("Restored: websql databases"));
  EXPECT_TRUE(logged("read localStorage=1 indexedDB=1"));
  end();
}

}  // namespace
}  // namespace vyr::e2e
