#pragma once
// The web engine's stored data as items to back up and restore: one SQLite database with its
// -wal and -shm (which hold part of its data), or a folder of such databases. An item is
// replaced or removed so that a stop at any step leaves either its old or its new state whole,
// once `recover` has run over it.
#include <filesystem>
#include <functional>
#include <map>

#include "base/Expected.h"
#include "platform/FileSystem.h"

namespace vyr::webstorage {

struct ItemState {
  // Each database by its path relative to a folder item (empty for a database item), with the
  // newest date of the database and its -wal (the -shm is only the -wal's index).
  std::map<std::filesystem::path, platform::FileTime> databases;
  bool present() const { return !databases.empty(); }
};

ItemState readItem(const platform::FileSystem& files, const std::filesystem::path& path, bool folder);

// Whether `a` holds data that `b` lacks: `b` missing, a database of one missing in the other
// (added or deleted), or a database of `a` dated later. Equal dates are not newer.
bool isNewer(const ItemState& a, const ItemState& b);

// One database a copy puts in place: the file it is copied from and the date the copy keeps.
struct CopySource {
  std::filesystem::path file;
  platform::FileTime date;
};
// The databases of the item a copy makes, by their paths relative to a folder item (empty for
// a database item); each may come from another place.
using CopyPlan = std::map<std::filesystem::path, CopySource>;
// The whole item at `path`, read as `state`.
CopyPlan planOf(const std::filesystem::path& path, const ItemState& state, bool folder);
// The database of the item `item` at the relative path `relative`.
std::filesystem::path databaseOf(const std::filesystem::path& item, const std::filesystem::path& relative, bool folder);
// Looks at one database's copy before it goes in place; a failure stops the replacement.
using CopyCheck = std::function<Expected<void>(const std::filesystem::path& relative, const std::filesystem::path& copy)>;

// Makes `to` a consistent copy of what `plan` names. Each copy keeps its source's date, unless
// the source was written so lately that a later write could bear the same date: that copy is
// dated a moment earlier, so the source reads as newer and is copied again. Written beside
// `to` under a temporary name and moved into place at the end; the stale -wal and -shm of a
// database `to` go first, so they are never replayed onto the copy.
Expected<void> replaceWithCopy(platform::FileSystem& files, const CopyPlan& plan, const std::filesystem::path& to,
                               bool folder, const CopyCheck& check = {});
// Removes the item in one step (moved aside, then deleted).
Expected<void> removeItem(platform::FileSystem& files, const std::filesystem::path& path);
// Finishes or undoes a replacement or removal of `path` that was stopped part way.
Expected<void> recover(platform::FileSystem& files, const std::filesystem::path& path);

}  // namespace vyr::webstorage
