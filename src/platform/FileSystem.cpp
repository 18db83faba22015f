#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/FileWrites.h"

namespace vyr::platform {
namespace fs = std::filesystem;
namespace {

Failure failedTo(const std::string& what, const fs::path& path, const std::string& why) {
  return fail("cannot " + what + " " + path.string() + ": " + why);
}

Failure failedTo(const std::string& what, const fs::path& path) { return failedTo(what, path, std::strerror(errno)); }

struct Database {
  sqlite3* handle = nullptr;
  ~Database() { sqlite3_close_v2(handle); }
  std::string error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }
};

// An online backup, which reads the source in one transaction: a consistent state even while
// the engine writes it.
Expected<void> backupDatabase(const fs::path& from, const fs::path& to) {
  Database source, copy;
  if (sqlite3_open_v2(from.c_str(), &source.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return failedTo("open the database", from, source.error());
  if (sqlite3_open_v2(to.c_str(), &copy.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return failedTo("create the database", to, copy.error());
  sqlite3_backup* backup = sqlite3_backup_init(copy.handle, "main", source.handle, "main");
  if (!backup) return failedTo("copy the database to", to, copy.error());
  int rc = SQLITE_OK;
  // The engine holds its write lock only for a moment.
  for (int attempt = 0; attempt < 50; ++attempt) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) return failedTo("copy the database to", to, sqlite3_errstr(rc));
  return {};
}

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

Expected<void> FileSystem::copyDatabase(const fs::path& from, const fs::path& to) {
  if (exists(to)) return failedTo("copy onto", to, "it exists");
  // With no -wal beside it no connection has the database open (the last one to close folds the
  // -wal in and removes it): the file alone is the whole database, copied as it is. Opening it
  // here would leave a -wal and -shm of ours beside it.
  fs::path wal = from.string() + "-wal";
  if (!exists(wal)) {
    auto before = modificationTime(from);
    VYR_TRY(copyFile(from, to));
    // Opened meanwhile, the file may have changed under the copy: copy it again, online.
    if (!exists(wal) && modificationTime(from) == before) return {};
    VYR_TRY(remove(to));
  }
  auto copied = backupDatabase(from, to);
  if (!copied) {
    std::error_code ec;
    fs::remove(to, ec);
  }
  return copied;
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

FileSystem& localFileSystem() {
  static FileSystem files;
  return files;
}

}  // namespace vyr::platform
