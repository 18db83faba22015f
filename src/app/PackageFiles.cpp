#include "app/PackageFiles.h"

#include <fnmatch.h>

#include <sstream>

namespace vyr {

std::string defaultPackageExclusions() {
  return "/jsconfig.json /tsconfig.json /types /node_modules /package.json /package-lock.json .git .gitignore .vscode .idea "
         ".DS_Store *.swp *~ .#*";
}

std::vector<std::string> packageExclusions(const std::string& patterns) {
  std::vector<std::string> list;
  std::istringstream words(patterns);
  for (std::string word; words >> word;) list.push_back(word);
  return list;
}

bool leftOutOfPackage(const std::filesystem::path& relative, const std::vector<std::string>& exclusions) {
  // The path, and each folder on the way to it: a folder left out takes its content with it.
  std::filesystem::path upTo;
  for (const auto& part : relative) {
    upTo /= part;
    std::string path = upTo.generic_string();
    std::string name = part.string();
    for (const auto& pattern : exclusions) {
      bool anchored = pattern.starts_with('/');
      if (anchored ? fnmatch(pattern.c_str() + 1, path.c_str(), FNM_PATHNAME) == 0 : fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
        return true;
    }
  }
  return false;
}

}  // namespace vyr
