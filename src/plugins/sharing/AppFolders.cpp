/*
 * Decides whether a file lies inside one of a fixed set of folders, by comparing real paths on
 * both sides.
 */
#include "plugins/sharing/AppFolders.h"

#include "platform/Platform.h"

namespace vyr {

AppFolders::AppFolders(std::vector<std::filesystem::path> roots) {
  for (auto& root : roots) {
    std::error_code ec;
    auto real = std::filesystem::canonical(root, ec);
    // A root that does not exist at this moment is dropped, and files in it are refused even if it
    // appears later.
    if (!ec) roots_.push_back(std::move(real));
  }
}

AppFolders AppFolders::ofApp() {
  auto& platform = platform::current();
  auto& home = platform.homeFolders();
  return AppFolders({platform.bundle().bundlePath(), home.documents(), home.caches(), home.tmp(),
                     platform.photoLibrary().pictureFolder()});
}

bool AppFolders::contains(const std::filesystem::path& file) const {
  std::error_code ec;
  auto real = std::filesystem::canonical(file, ec);
  if (ec) return false;
  for (const auto& root : roots_) {
    // With the root /a/tmp, /a/tmp/x gives "x" and is inside, /a/b gives "../b" and is outside,
    // and the root itself gives "." and is refused.
    auto rel = real.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != ".." && rel != ".") return true;
  }
  return false;
}

}  // namespace vyr
