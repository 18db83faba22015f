#pragma once
// Test support for the web storage service: an app whose home outlives each launch, the
// engine's storage files written and read as real SQLite databases, and launches and ends of
// the app on the simulated platform. Included by test programs only.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/VYRLocalStorage.h"
#include "host/testing/HostTestFixture.h"
#include "platform/testing/SqliteTestDatabase.h"

namespace vyr::testing {

class WebStorageTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    home = std::filesystem::temp_directory_path() / ("vyr-webstorage-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
  }
  void TearDown() override {
    vc.reset();
    sim.reset();
    std::filesystem::remove_all(home);
  }
  // The platform over the app and its lasting home, without a container.
  void installOverHome() {
    sim::SimOptions options;
    options.appDir = app.path();
    options.homeDir = home;
    sim = sim::SimPlatform::install(options);
  }
  // A launch: the platform, the container and its first page.
  void launch() {
    vc.reset();
    installOverHome();
    start();
  }
  // The app ends as a desktop app ends: will-terminate.
  void end() {
    NotificationCenter::defaultCenter().post(notifications::kAppWillTerminate);
    sim->background().waitIdle();
  }
  void relaunch() {
    end();
    launch();
  }

  std::filesystem::path library() const { return home / "Library"; }
  std::filesystem::path liveLocalStorage() const { return library() / "WebKit" / "localstorage" / "file__0.localstorage"; }
  std::filesystem::path liveIndexedDb() const { return library() / "WebKit" / "databases" / "indexeddb" / "v1" / "file__0"; }
  // One database of the page's IndexedDB, as the engine names them.
  std::filesystem::path indexedDbFile(const std::string& database = "D1") const {
    return liveIndexedDb() / database / "IndexedDB.sqlite3";
  }
  std::filesystem::path backups() const { return home / "Documents" / "Backups"; }
  std::filesystem::path localStorageBackup() const { return backups() / "localstorage.appdata.db"; }
  std::filesystem::path indexedDbBackup() const { return backups() / "websqldbs.appdata.db"; }

  static std::optional<std::string> read(const std::filesystem::path& file, const std::string& key = "counter") {
    return SqliteTestDatabase::read(file, key);
  }
  static void write(const std::filesystem::path& file, const std::string& value, const std::string& key = "counter") {
    SqliteTestDatabase::write(file, key, value);
  }
  // The service the container made at launch, or nullptr.
  VYRLocalStorage* storageService() {
    auto found = vc->pluginObjects.find("VYRLocalStorage");
    return found == vc->pluginObjects.end() ? nullptr : static_cast<VYRLocalStorage*>(found->second.get());
  }
  VYRLocalStorage& storage() { return *storageService(); }
  // config.xml declaring the service for the page as "LocalStorage", plus `body`.
  void configure(const std::string& body = "") {
    app.config(R"(<feature name="LocalStorage"><param name="ios-package" value="VYRLocalStorage"/></feature>)" + body);
  }

  std::filesystem::path home;
};

}  // namespace vyr::testing
