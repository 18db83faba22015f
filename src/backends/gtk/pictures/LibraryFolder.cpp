#include "backends/gtk/pictures/LibraryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "backends/gtk/pictures/LibraryPictureHeader.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace fs = std::filesystem;
namespace {

bool hidden(const fs::path& path) { return path.filename().string().starts_with("."); }

bool inside(const fs::path& path, const fs::path& root) {
  auto rel = path.lexically_relative(root);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// The file a library entry stands for, links resolved; none when it leads out of the library.
std::optional<fs::path> resolvedInside(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  auto realRoot = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  auto real = fs::canonical(file, ec);
  if (ec || !inside(real, realRoot)) return std::nullopt;
  return real;
}

// The file's bytes, at most `limit` of them; the reason when the file cannot be read.
Expected<Bytes> openAndRead(const fs::path& file, std::size_t limit) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  Expected<void> read;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) read = fail("not a file");
  Bytes bytes;
  std::uint8_t buffer[65536];
  while (read && bytes.size() < limit) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read = fail(std::strerror(errno));
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  VYR_TRY(std::move(read));
  return bytes;
}

std::int64_t modificationTime(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtim.tv_sec) : 0;
}

// The picture's kind and size from its header alone; fails with the reason when the library
// does not take it.
Expected<LibraryPicture> probe(const fs::path& file) {
  // A link here has been found to lead inside the library; its file is read.
  std::error_code ec;
  fs::path real = fs::canonical(file, ec);
  if (ec) return fail(ec.message());
  // The Exif block of a JPEG or WebP file's start is within its first bytes.
  VYR_TRY_ASSIGN(auto start, openAndRead(real, 128 * 1024));
  VYR_TRY_ASSIGN(auto header, readLibraryPictureHeader(real, start));
  if (header.width < 1 || header.height < 1 || header.width > kLibraryMaxSide || header.height > kLibraryMaxSide ||
      std::int64_t{header.width} * header.height > kLibraryMaxPixels)
    return fail("too large a picture (" + std::to_string(header.width) + "x" + std::to_string(header.height) + ")");
  return LibraryPicture{file, header.mimeType, header.extension, header.taken.value_or(modificationTime(file)),
                        header.exifOrientation};
}

}  // namespace

std::vector<fs::path> albumFolders(const fs::path& root) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec))
    if (!hidden(entry.path()) && entry.is_directory(ec) && !entry.is_symlink(ec)) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::vector<LibraryPicture> picturesIn(const fs::path& folder, const fs::path& root) {
  std::vector<LibraryPicture> pictures;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (hidden(entry.path()) || entry.is_directory(ec)) continue;
    bool linkOut = entry.is_symlink(ec) && !resolvedInside(entry.path(), root);
    if (!linkOut && !entry.is_regular_file(ec)) continue;
    Expected<LibraryPicture> picture = linkOut ? fail("a link leading out of the library, not followed") : probe(entry.path());
    if (picture) pictures.push_back(std::move(*picture));
    else logLine("The photo library leaves out %@: %@", {entry.path().string(), picture.error()});
  }
  std::sort(pictures.begin(), pictures.end(), [](const LibraryPicture& a, const LibraryPicture& b) {
    return a.date != b.date ? a.date > b.date : a.file < b.file;
  });
  return pictures;
}

Expected<Bytes> readLibraryFile(const fs::path& file, const fs::path& root) {
  auto real = resolvedInside(file, root);
  if (!real) return fail(fs::exists(fs::symlink_status(file)) ? "it leads out of the library" : "it is gone");
  return openAndRead(*real, SIZE_MAX);
}

}  // namespace vyr::gtk
