#include "host/AppFileConfinement.h"

#include "base/Text.h"
#include "platform/Bundle.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// The path as the file system resolves it: symbolic links followed as far as the path exists;
// none when that fails (a loop of links, a folder that cannot be searched).
std::optional<fs::path> resolved(const fs::path& path) {
  std::error_code ec;
  fs::path result = fs::weakly_canonical(path, ec);
  if (ec) return std::nullopt;
  return result;
}

}  // namespace

AppFileConfinement::AppFileConfinement(const std::vector<fs::path>& folders, const std::vector<fs::path>& excluded) {
  for (const auto& [from, to] : {std::pair{&folders, &folders_}, {&excluded, &excluded_}})
    for (const auto& folder : *from)
      if (auto real = resolved(fs::absolute(folder).lexically_normal())) to->push_back(*real);
}

AppFileConfinement AppFileConfinement::ofApp(const platform::Bundle& bundle, const platform::HomeFolders& home,
                                             const std::vector<fs::path>& unsafeAllowedFolders) {
  std::vector<fs::path> folders{bundle.bundlePath(), home.documents(), home.library(), home.tmp()};
  folders.insert(folders.end(), unsafeAllowedFolders.begin(), unsafeAllowedFolders.end());
  return AppFileConfinement(folders, {home.webData(), home.webCaches()});
}

bool AppFileConfinement::refuses(const Url& url) const {
  if (!url.isFileUrl()) return false;
  if (const auto& host = url.host(); host && !host->empty() && toLower(*host) != "localhost") return true;
  const std::string& path = url.path();
  if (!url.isPathDecodable() || path.empty() || path.front() != '/') return true;
  // Read both ways: dot segments removed before links are followed (as the engine spells the
  // file's name) and after (as the kernel walks the path); each must stay inside.
  fs::path raw(path);
  for (const auto& reading : {raw.lexically_normal(), raw}) {
    auto real = resolved(reading);
    if (!real || !insideAny(*real, folders_) || insideAny(*real, excluded_)) return true;
  }
  return false;
}

bool AppFileConfinement::insideAny(const fs::path& resolved, const std::vector<fs::path>& folders) {
  for (const auto& folder : folders) {
    fs::path relative = resolved.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") return true;
  }
  return false;
}

}  // namespace vyr
