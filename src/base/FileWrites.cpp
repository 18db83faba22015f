/*
 * Loops over write(2) until a whole buffer is taken, and syncs a folder through a short-lived
 * read-only descriptor.
 */
#include "base/FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vyr {

bool writeAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    // A call interrupted before taking anything left the buffer untouched, so the same bytes are
    // offered again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace vyr
