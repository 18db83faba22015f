#pragma once
// The files the host keeps for itself (web storage backups and the like), through one seam:
// every step that changes a file is one call here, so a step's failure is reported where it
// happens, and a platform (or a test) may put its own files underneath. Called on any thread;
// the calls hold no state of their own.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Expected.h"

namespace vyr::platform {

using FileTime = std::filesystem::file_time_type;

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
};

// This machine's files, which every backend keeps its files in.
FileSystem& localFileSystem();

}  // namespace vyr::platform
