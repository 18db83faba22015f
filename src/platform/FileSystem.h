#pragma once
// The files the host keeps for itself (web storage backups and the like), through one seam:
// every step that changes a file is one call here, so a step's failure is reported where it
// happens, and a platform (or a test) may put its own files underneath. Called on any thread;
// the calls hold no state of their own.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Expected.h"

namespace vyr::platform {

using FileTime = std::filesystem::file_time_type;

// What SQLite makes of a database file: whether its integrity check passes (a file that is no
// database fails it), and how many rows its tables hold.
struct DatabaseHealth {
  bool intact = false;
  std::int64_t rows = 0;
};

// A lock on a file that every process taking it shares; held until destroyed.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

 private:
  int fd_;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reading: a path that cannot be read counts as missing.
  virtual bool exists(const std::filesystem::path& path) const;
  virtual bool isDirectory(const std::filesystem::path& path) const;
  virtual std::optional<FileTime> modificationTime(const std::filesystem::path& path) const;
  // Whether the two paths name one file or folder (two names of it, or a folder reached under
  // two spellings on a file system that ignores case); false when either is missing.
  virtual bool isSameItem(const std::filesystem::path& a, const std::filesystem::path& b) const;
  // The regular files at any depth below `folder`, as paths relative to it, sorted.
  virtual std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder) const;
  // The file's bytes; none when it cannot be read.
  virtual std::optional<std::string> readFile(const std::filesystem::path& path) const;
  // Read without leaving a -wal or -shm of the reader's beside a database that has none.
  virtual DatabaseHealth inspectDatabase(const std::filesystem::path& path) const;
  // The text in `column` of the row of `table` whose `keyColumn` is `key`; none when there is
  // no such row (or no readable database).
  virtual std::optional<std::string> readDatabaseText(const std::filesystem::path& path, const std::string& table,
                                                      const std::string& keyColumn, const std::string& key,
                                                      const std::string& column) const;

  // Steps that change files.
  virtual Expected<void> createDirectories(const std::filesystem::path& path);
  // A consistent copy of the SQLite database `from` (its -wal included, while another process
  // may write it) as one self-contained file `to`, which must not exist.
  virtual Expected<void> copyDatabase(const std::filesystem::path& from, const std::filesystem::path& to);
  // A plain copy of the regular file `from`; `to` must not exist.
  virtual Expected<void> copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
  // A new file `path` (which must not exist) holding `bytes`.
  virtual Expected<void> writeFile(const std::filesystem::path& path, std::string_view bytes);
  virtual Expected<void> setModificationTime(const std::filesystem::path& path, FileTime time);
  // Moves `from` to `to` in one step, replacing a file (or an empty folder) at `to`.
  virtual Expected<void> rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Removes the file, or the folder with all it holds; a missing path is no failure.
  virtual Expected<void> remove(const std::filesystem::path& path);
  // Adds `line` and a line break at the end of the file (made if missing), on the disk when it
  // returns.
  virtual Expected<void> appendLine(const std::filesystem::path& path, std::string_view line);
  // Deletes the rows of `table` whose `keyColumn` is `key`, in one transaction.
  virtual Expected<void> deleteDatabaseRows(const std::filesystem::path& path, const std::string& table,
                                            const std::string& keyColumn, const std::string& key);
  // Folds a database's -wal into it and removes the -wal, once no other connection has it open.
  virtual Expected<void> checkpointDatabase(const std::filesystem::path& path);
  // Takes the lock on `path` (made if missing), waiting at most `seconds` for another holder.
  virtual Expected<FileLock> lockFile(const std::filesystem::path& path, double seconds);
};

// This machine's files, which every backend keeps its files in.
FileSystem& localFileSystem();

}  // namespace vyr::platform
