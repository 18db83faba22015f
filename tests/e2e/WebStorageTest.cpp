// The page's stored data in the real engine: a page writes localStorage and IndexedDB, the
// program ends (and backs them up), the engine's live files are lost, and the next launch
// restores them before the engine opens them: the page reads its values again.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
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
  void run() {
    fs::remove(log_);
    pid_ = ::fork();
    if (pid_ == 0) {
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

}  // namespace
}  // namespace vyr::e2e
