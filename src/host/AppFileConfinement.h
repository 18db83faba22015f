#pragma once
// Which files the pages' file URLs may reach: only those inside the app's folders (its bundle,
// its home's Documents, Library and tmp, where the services also write the files they hand to
// the page) and the folders opened for development, but not the web engine's own data inside
// them (its cookie jar would hand a script the cookies kept from scripts). A path is judged as the file system will
// read it: escapes decoded, dot segments removed, symbolic links followed. Built once, then only
// read; safe to ask from several threads at once.
#include <filesystem>
#include <vector>

#include "base/Url.h"

namespace vyr::platform {
class Bundle;
class HomeFolders;
}  // namespace vyr::platform

namespace vyr {

class AppFileConfinement {
 public:
  // Files inside `folders` and outside `excluded`.
  explicit AppFileConfinement(const std::vector<std::filesystem::path>& folders,
                              const std::vector<std::filesystem::path>& excluded = {});
  // The app's folders, and those named for development.
  static AppFileConfinement ofApp(const platform::Bundle& bundle, const platform::HomeFolders& home,
                                  const std::vector<std::filesystem::path>& unsafeAllowedFolders);

  // True for a file URL that names no file inside the folders (or names it in a way that cannot
  // be judged: another host, escapes that decode to no path). Other URLs are not its business.
  bool refuses(const Url& url) const;

  // The folders as the file system resolves them.
  const std::vector<std::filesystem::path>& folders() const { return folders_; }
  const std::vector<std::filesystem::path>& excluded() const { return excluded_; }

 private:
  static bool insideAny(const std::filesystem::path& resolved, const std::vector<std::filesystem::path>& folders);
  std::vector<std::filesystem::path> folders_;
  std::vector<std::filesystem::path> excluded_;
};

}  // namespace vyr
