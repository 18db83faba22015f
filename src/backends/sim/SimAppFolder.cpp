/*
 * Builds an app folder on disk that lasts as long as the object. The writing methods all end in
 * file(), which writes below the root and returns the object, so calls can be chained.
 */
#include "backends/sim/SimAppFolder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace vyr::sim {

SimAppFolder::SimAppFolder() {
  // The process id keeps processes running at the same time apart, the counter the folders within
  // one process.
  static std::atomic<int> counter{0};
  root_ = std::filesystem::temp_directory_path() /
          ("veyra-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(root_ / "www");
}

SimAppFolder::~SimAppFolder() {
  // Given an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

SimAppFolder& SimAppFolder::config(const std::string& widgetBody) {
  return rawConfig("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"app\" version=\"1.0.0\">\n" +
                   widgetBody + "\n</widget>\n");
}

SimAppFolder& SimAppFolder::rawConfig(const std::string& text) { return file("config.xml", text); }

SimAppFolder& SimAppFolder::info(const std::string& dictBody) {
  return file("Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
                  dictBody + "\n</dict>\n</plist>\n");
}

SimAppFolder& SimAppFolder::file(const std::string& relativePath, const std::string& content) {
  auto target = root_ / relativePath;
  // ofstream makes no folders, so a path such as www/js/app.js needs its parents first.
  std::filesystem::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << content;
  return *this;
}

}  // namespace vyr::sim
