#pragma once
// Test support for the desktop's applications: scratch XDG folders for this test process with
// a recorder application registered for content types and URL schemes. The recorder writes
// each launch's arguments to a file the test reads. Set up before any GIO call of the process;
// each test case runs in its own process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace vyr::gtk::testing {

// Registers the recorder (a script in `folder` writing its arguments to folder/record) as the
// default application for `handles` in the given XDG data and config homes.
inline void registerRecorder(const std::filesystem::path& folder, const std::filesystem::path& dataHome,
                             const std::filesystem::path& configHome, const std::vector<std::string>& handles) {
  std::filesystem::create_directories(dataHome / "applications");
  std::filesystem::create_directories(configHome);
  auto script = folder / "recorder.sh";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> " << (folder / "record").string() << "; done\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::string types;
  for (const auto& type : handles) types += type + ";";
  std::ofstream(dataHome / "applications" / "recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string() << " %U\nMimeType=" << types << "\n";
  std::ofstream mimeapps(configHome / "mimeapps.list");
  mimeapps << "[Default Applications]\n";
  for (const auto& type : handles) mimeapps << type << "=recorder.desktop\n";
  mimeapps.close();
  std::string update = "update-desktop-database " + (dataHome / "applications").string();
  EXPECT_EQ(std::system(update.c_str()), 0) << update;
}

// The lines the recorder in `folder` wrote, once it has written `count` of them (or after the
// time is up).
inline std::vector<std::string> recordedIn(const std::filesystem::path& folder, std::size_t count = 1, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::string> lines;
  while (true) {
    lines.clear();
    std::ifstream in(folder / "record");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class DesktopApps {
 public:
  // `handles`: the MIME types and x-scheme-handler/NAME entries the recorder registers for.
  explicit DesktopApps(const std::vector<std::string>& handles) {
    char dir[] = "/tmp/vyr-desktop-XXXXXX";
    root_ = mkdtemp(dir);
    auto data = root_ / "data", config = root_ / "config", system = root_ / "system";
    std::filesystem::create_directories(system);
    std::filesystem::create_directories(root_ / "home");
    // Of the system's data only the MIME database (content types), the settings schemas and
    // the icons that dialogs need; none of its applications.
    for (const char* shared : {"mime", "glib-2.0", "icons"})
      std::filesystem::create_symlink(std::filesystem::path("/usr/share") / shared, system / shared);
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_DIRS", (data.string() + ":" + system.string()).c_str(), 1);

    registerRecorder(root_, data, config, handles);
  }
  // The toolkit may still be writing its own files (recent files, settings) into the home:
  // removal tries again rather than throwing out of a destructor.
  ~DesktopApps() {
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
      if (!ec) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  DesktopApps(const DesktopApps&) = delete;
  DesktopApps& operator=(const DesktopApps&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path record() const { return root_ / "record"; }
  std::vector<std::string> recorded(std::size_t count = 1, double seconds = 10) const { return recordedIn(root_, count, seconds); }

 private:
  std::filesystem::path root_;
};

}  // namespace vyr::gtk::testing
