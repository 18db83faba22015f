#include "host/WebStorageItem.h"

#include <algorithm>
#include <chrono>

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

// File dates come from a coarse clock: a write this close to the copy may bear the date the
// copy was taken at, though the copy lacks it.
constexpr auto kUnsettled = std::chrono::seconds(1);
constexpr auto kEarlier = std::chrono::milliseconds(1);

Expected<void> copyDatabase(platform::FileSystem& files, const CopySource& source, const fs::path& to,
                            platform::FileTime started) {
  VYR_TRY(files.copyDatabase(source.file, to));
  return files.setModificationTime(to, source.date + kUnsettled >= started ? source.date - kEarlier : source.date);
}

}  // namespace

// replaceWithCopy's steps once no leftover is in the way.
Expected<void> copyInto(platform::FileSystem& files, const CopyPlan& plan, const fs::path& to, bool folder,
                        const CopyCheck& check);

fs::path databaseOf(const fs::path& item, const fs::path& relative, bool folder) { return folder ? item / relative : item; }

CopyPlan planOf(const fs::path& path, const ItemState& state, bool folder) {
  CopyPlan plan;
  for (const auto& [file, date] : state.databases) plan.emplace(file, CopySource{databaseOf(path, file, folder), date});
  return plan;
}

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

Expected<void> replaceWithCopy(platform::FileSystem& files, const CopyPlan& plan, const fs::path& to, bool folder,
                               const CopyCheck& check) {
  VYR_TRY(recover(files, to));
  auto replaced = copyInto(files, plan, to, folder, check);
  // What the failed step left goes now, if it can (else the next backup or launch sees to it).
  if (!replaced) (void)recover(files, to);
  return replaced;
}

Expected<void> copyInto(platform::FileSystem& files, const CopyPlan& plan, const fs::path& to, bool folder,
                        const CopyCheck& check) {
  fs::path copy = newPath(to);
  auto started = platform::FileTime::clock::now();
  VYR_TRY(files.createDirectories(folder ? copy : to.parent_path()));
  for (const auto& [file, source] : plan) {
    if (folder && file.has_parent_path()) VYR_TRY(files.createDirectories(copy / file.parent_path()));
    fs::path copied = databaseOf(copy, file, folder);
    VYR_TRY(copyDatabase(files, source, copied, started));
    if (check) VYR_TRY(check(file, copied));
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
  // A copy stopped part way leaves SQLite's journal of it too.
  VYR_TRY(removeIfThere(files, withSuffix(copy, "-journal")));
  return removeIfThere(files, old);
}

}  // namespace vyr::webstorage
