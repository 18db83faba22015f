#include "platform/PhotoLibrary.h"

#include <sys/stat.h>

namespace vyr::platform {

std::string LibraryAsset::fileRevision(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return {};
  // Nanoseconds too: a picture rewritten within the same second is another picture.
  return std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + ":" +
         std::to_string(status.st_size);
}

}  // namespace vyr::platform
