#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/FileWrites.h"

namespace vyr::platform {
namespace fs = std::filesystem;
namespace {

Failure failedTo(const std::string& what, const fs::path& path, const std::string& why) {
  return fail("cannot " + what + " " + path.string() + ": " + why);
}

Failure failedTo(const std::string& what, const fs::path& path) { return failedTo(what, path, std::strerror(errno)); }

}  // namespace

bool FileSystem::exists(const fs::path& path) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool FileSystem::isDirectory(const fs::path& path) const {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

std::optional<FileTime> FileSystem::modificationTime(const fs::path& path) const {
  std::error_code ec;
  auto time = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return time;
}

bool FileSystem::isSameItem(const fs::path& a, const fs::path& b) const {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

std::vector<fs::path> FileSystem::filesBelow(const fs::path& folder) const {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(folder));
  std::sort(files.begin(), files.end());
  return files;
}

Expected<void> FileSystem::createDirectories(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return failedTo("create the folder", path, ec.message());
  return {};
}

Expected<void> FileSystem::copyFile(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failedTo("read", from);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    auto failure = failedTo("create", to);
    ::close(in);
    return failure;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!writeAll(out, buffer, static_cast<std::size_t>(got))) {
      ok = false;
      break;
    }
  }
  if (ok && ::fsync(out) != 0) ok = false;
  int saved = errno;
  ::close(in);
  ::close(out);
  if (!ok) {
    std::error_code ec;
    fs::remove(to, ec);
    errno = saved;
    return failedTo("copy " + from.string() + " to", to);
  }
  return {};
}

Expected<void> FileSystem::writeFile(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return failedTo("create", path);
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  if (!ok) {
    std::error_code ec;
    fs::remove(path, ec);
    errno = saved;
    return failedTo("write", path);
  }
  return {};
}

Expected<void> FileSystem::setModificationTime(const fs::path& path, FileTime time) {
  std::error_code ec;
  fs::last_write_time(path, time, ec);
  if (ec) return failedTo("set the date of", path, ec.message());
  return {};
}

Expected<void> FileSystem::rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return failedTo("move " + from.string() + " to", to);
  syncFolder(to.parent_path());
  return {};
}

Expected<void> FileSystem::remove(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return failedTo("remove", path, ec.message());
  return {};
}

std::optional<std::string> FileSystem::readFile(const fs::path& path) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Expected<void> FileSystem::appendLine(const fs::path& path, std::string_view line) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return failedTo("open", path);
  std::string bytes = std::string(line) + "\n";
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  if (!ok) {
    errno = saved;
    return failedTo("add to", path);
  }
  return {};
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

Expected<FileLock> FileSystem::lockFile(const fs::path& path, double seconds) {
  // Each taking opens the file anew: the lock belongs to that opening, so threads of one
  // process exclude each other as processes do.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return failedTo("open the lock", path);
  FileLock lock(fd);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return failedTo("take the lock", path);
    if (std::chrono::steady_clock::now() >= deadline)
      return failedTo("take the lock", path, "another process holds it");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return lock;
}

FileSystem& localFileSystem() {
  static FileSystem files;
  return files;
}

}  // namespace vyr::platform
