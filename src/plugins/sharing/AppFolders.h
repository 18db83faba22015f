#pragma once
// The folders a page may name files in: the bundle, Documents, Library/Caches, tmp and the
// photo library's pictures. A desktop has no sandbox around the app, so a file named by a page
// is taken only when it really lies inside one of them (links followed, ".." resolved).
#include <filesystem>
#include <vector>

namespace vyr {

class AppFolders {
 public:
  explicit AppFolders(std::vector<std::filesystem::path> roots);
  // The installed platform's folders of this app.
  static AppFolders ofApp();
  bool contains(const std::filesystem::path& file) const;

 private:
  std::vector<std::filesystem::path> roots_;
};

}  // namespace vyr
