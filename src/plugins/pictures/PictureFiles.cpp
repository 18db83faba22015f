/*
 * Finds free names for temporary pictures and saves bytes so that a file appears under its name
 * only once it is complete. A caller asks tempFilePath for a name and then writes to it. The
 * lookup creates nothing, so two lookups without a write between them give the same name.
 */
#include "plugins/pictures/PictureFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/FileWrites.h"
#include "base/Format.h"
#include "platform/Platform.h"

namespace vyr {
namespace {

std::string describeFailure(const std::string& path, int error) {
  return format("The file “%@” couldn’t be saved: %@", {std::filesystem::path(path).filename().string(), std::strerror(error)});
}

}  // namespace

std::string temporaryFolder() {
  std::string folder = platform::current().homeFolders().tmp().lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string tempFilePath(std::string_view extension) {
  std::string folder = temporaryFolder();
  for (int n = 1;; ++n) {
    std::string path = format("%@/%@%03d.%@", {folder, kPictureFilePrefix, n, extension});
    std::error_code ec;
    // Links are not followed, so a dangling link also counts as taken. With numbers 001 and 002
    // taken for "jpg", "jpg" gives 003 while "png" still gives 001.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return path;
  }
}

Expected<void> writeAtomically(const std::string& path, const Bytes& bytes) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path target(path);
  // The sibling sits in the target's folder because a rename replaces a file in one step only
  // within one file system.
  std::filesystem::path sibling = target;
  sibling.replace_filename("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                           std::to_string(counter++) + ".tmp");
  int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(describeFailure(path, errno));
  int error = 0;
  errno = 0;
  // A descriptor that takes nothing without saying why counts as an I/O error.
  if (!writeAll(fd, bytes.data(), bytes.size())) error = errno ? errno : EIO;
  // close can report a write error late; an earlier error is kept.
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(sibling.c_str(), target.c_str()) != 0) error = errno;
  if (!error) return {};
  ::unlink(sibling.c_str());
  return fail(describeFailure(path, error));
}

}  // namespace vyr
