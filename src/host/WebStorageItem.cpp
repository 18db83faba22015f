#include "host/WebStorageItem.h"

#include <algorithm>

namespace vyr::webstorage {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm"};

fs::path withSuffix(const fs::path& path, const char* suffix) { return fs::path(path.string() + suffix); }
fs::path newPath(const fs::path& path) { return withSuffix(path, ".new"); }
fs::path oldPath(const fs::path& path) { return withSuffix(path, ".old"); }

bool isCompanion(const fs::path& file) {
  std::string name = file.filename().string();
  return std::any_of(std::begin(kCompanions), std::end(kCompanions), [&](const char* suffix) { return name.ends_with(suffix); });
}

// The newest date of the files that hold the database's data: the file and its -wal. The -shm
// holds only an index of the -wal, and every reader (this one's copies too) touches it.
std::optional<platform::FileTime> newestOfDatabase(const platform::FileSystem& files, const fs::path& file) {
  auto newest = files.modificationTime(file);
  if (!newest) return std::nullopt;
  if (auto time = files.modificationTime(withSuffix(file, "-wal"))) newest = std::max(*newest, *time);
  return newest;
}

Expected<void> removeIfThere(platform::FileSystem& files, const fs::path& path) {
  if (!files.exists(path)) return {};
  return files.remove(path);
}

Expected<void> copyDatabase(platform::FileSystem& files, const fs::path& from, const fs::path& to, platform::FileTime date) {
  VYR_TRY(files.copyDatabase(from, to));
  return files.setModificationTime(to, date);
}

}  // namespace

// replaceWithCopy's steps once no leftover is in the way.
Expected<void> copyInto(platform::FileSystem& files, const fs::path& from, const ItemState& state, const fs::path& to,
                        bool folder);

ItemState readItem(const platform::FileSystem& files, const fs::path& path, bool folder) {
  ItemState state;
  if (!folder) {
    if (!files.isDirectory(path))
      if (auto newest = newestOfDatabase(files, path)) state.databases.emplace(fs::path(), *newest);
    return state;
  }
  if (!files.isDirectory(path)) return state;
  for (const auto& file : files.filesBelow(path)) {
    if (isCompanion(file)) continue;
    if (auto newest = newestOfDatabase(files, path / file)) state.databases.emplace(file, *newest);
  }
  return state;
}

bool isNewer(const ItemState& a, const ItemState& b) {
  if (!a.present()) return false;
  if (a.databases.size() != b.databases.size()) return true;
  for (const auto& [file, date] : a.databases) {
    auto other = b.databases.find(file);
    if (other == b.databases.end() || date > other->second) return true;
  }
  return false;
}

Expected<void> replaceWithCopy(platform::FileSystem& files, const fs::path& from, const ItemState& state, const fs::path& to,
                               bool folder) {
  VYR_TRY(recover(files, to));
  auto replaced = copyInto(files, from, state, to, folder);
  // What the failed step left goes now, if it can (else the next backup or launch sees to it).
  if (!replaced) (void)recover(files, to);
  return replaced;
}

Expected<void> copyInto(platform::FileSystem& files, const fs::path& from, const ItemState& state, const fs::path& to,
                        bool folder) {
  fs::path copy = newPath(to);
  VYR_TRY(files.createDirectories(folder ? copy : to.parent_path()));
  for (const auto& [file, date] : state.databases) {
    if (folder && file.has_parent_path()) VYR_TRY(files.createDirectories(copy / file.parent_path()));
    VYR_TRY(copyDatabase(files, folder ? from / file : from, folder ? copy / file : copy, date));
  }
  if (folder) {
    // A folder cannot be moved onto one that holds files: the old one steps aside first.
    if (files.exists(to)) VYR_TRY(files.rename(to, oldPath(to)));
  } else {
    for (const char* suffix : kCompanions) VYR_TRY(removeIfThere(files, withSuffix(to, suffix)));
  }
  VYR_TRY(files.rename(copy, to));
  return removeIfThere(files, oldPath(to));
}

Expected<void> removeItem(platform::FileSystem& files, const fs::path& path) {
  VYR_TRY(recover(files, path));
  if (!files.exists(path)) return {};
  VYR_TRY(files.rename(path, oldPath(path)));
  return files.remove(oldPath(path));
}

Expected<void> recover(platform::FileSystem& files, const fs::path& path) {
  fs::path copy = newPath(path), old = oldPath(path);
  // The old state moves aside only once the copy is whole: with it aside, the copy goes in.
  if (!files.exists(path) && files.exists(old) && files.exists(copy)) VYR_TRY(files.rename(copy, path));
  VYR_TRY(removeIfThere(files, copy));
  return removeIfThere(files, old);
}

}  // namespace vyr::webstorage
