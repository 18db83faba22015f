// The file seam's SQLite operations: consistent copies, checks, reads and the few edits the
// host makes to databases it keeps.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/FileSystem.h"

namespace vyr::platform {
namespace fs = std::filesystem;
namespace {

Failure failedTo(const std::string& what, const fs::path& path, const std::string& why) {
  return fail("cannot " + what + " " + path.string() + ": " + why);
}

struct Database {
  sqlite3* handle = nullptr;
  ~Database() { sqlite3_close_v2(handle); }
  std::string error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }
};

struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

bool hasWal(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path.string() + "-wal", ec);
}

// Opens for reading. A database with no -wal beside it is closed (the last connection folds
// the -wal in and removes it): it is read as an unchanging file, which leaves no -wal or -shm
// of ours beside it. One with a -wal is read through it (which may need its -shm made anew),
// and left with it: closing here folds nothing in.
bool openToRead(const fs::path& path, Database& db) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  if (hasWal(path)) {
    if (sqlite3_open_v2(path.c_str(), &db.handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    sqlite3_db_config(db.handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db.handle, 1000);
    return true;
  }
  std::string uri = "file:";
  for (char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[(c >> 4) & 0xF];
      uri += hex[c & 0xF];
    } else {
      uri += c;
    }
  }
  uri += "?immutable=1";
  return sqlite3_open_v2(uri.c_str(), &db.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
}

Expected<void> openToWrite(const fs::path& path, Database& db) {
  if (sqlite3_open_v2(path.c_str(), &db.handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return failedTo("open the database", path, db.error());
  sqlite3_busy_timeout(db.handle, 1000);
  return {};
}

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

// What a failed copy leaves: the part written and the journal SQLite kept beside it.
void removeCopy(const fs::path& to) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(to.string() + suffix, ec);
}

}  // namespace

Expected<void> FileSystem::copyDatabase(const fs::path& from, const fs::path& to) {
  if (exists(to)) return failedTo("copy onto", to, "it exists");
  // With no -wal beside it no connection has the database open: the file alone is the whole
  // database, copied as it is. Opening it here would leave a -wal and -shm of ours beside it.
  if (!hasWal(from)) {
    auto before = modificationTime(from);
    VYR_TRY(copyFile(from, to));
    // Opened meanwhile, the file may have changed under the copy: copy it again, online.
    if (!hasWal(from) && modificationTime(from) == before) return {};
    VYR_TRY(remove(to));
  }
  auto copied = backupDatabase(from, to);
  if (!copied) removeCopy(to);
  return copied;
}

DatabaseHealth FileSystem::inspectDatabase(const fs::path& path) const {
  Database db;
  DatabaseHealth health;
  if (!openToRead(path, db)) return health;
  // The engine orders its indexes by collations of its own, unknown here: they read as binary,
  // and the check leaves the order of index entries to the engine (the quick form), checking
  // every page, record and table.
  sqlite3_collation_needed(db.handle, nullptr, [](void*, sqlite3* handle, int, const char* name) {
    sqlite3_create_collation(handle, name, SQLITE_UTF8, nullptr, [](void*, int a, const void* x, int b, const void* y) {
      int common = std::memcmp(x, y, static_cast<std::size_t>(std::min(a, b)));
      return common != 0 ? common : a - b;
    });
  });
  Statement check;
  if (sqlite3_prepare_v2(db.handle, "PRAGMA quick_check", -1, &check.handle, nullptr) != SQLITE_OK) return health;
  if (sqlite3_step(check.handle) != SQLITE_ROW) return health;
  auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.handle, 0));
  if (!verdict || std::string(verdict) != "ok") return health;
  Statement tables;
  if (sqlite3_prepare_v2(db.handle, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
                         &tables.handle, nullptr) != SQLITE_OK)
    return health;
  std::int64_t rows = 0;
  while (sqlite3_step(tables.handle) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(tables.handle, 0));
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    Statement count;
    if (sqlite3_prepare_v2(db.handle, ("SELECT count(*) FROM " + quoted + "\"").c_str(), -1, &count.handle, nullptr) != SQLITE_OK ||
        sqlite3_step(count.handle) != SQLITE_ROW)
      return health;
    rows += sqlite3_column_int64(count.handle, 0);
  }
  health.intact = true;
  health.rows = rows;
  return health;
}

std::optional<std::string> FileSystem::readDatabaseText(const fs::path& path, const std::string& table,
                                                        const std::string& keyColumn, const std::string& key,
                                                        const std::string& column) const {
  Database db;
  if (!openToRead(path, db)) return std::nullopt;
  Statement select;
  std::string sql = "SELECT \"" + column + "\" FROM \"" + table + "\" WHERE \"" + keyColumn + "\" = ?";
  if (sqlite3_prepare_v2(db.handle, sql.c_str(), -1, &select.handle, nullptr) != SQLITE_OK) return std::nullopt;
  sqlite3_bind_text(select.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(select.handle) != SQLITE_ROW) return std::nullopt;
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 0));
  if (!text) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 0)));
}

Expected<void> FileSystem::deleteDatabaseRows(const fs::path& path, const std::string& table, const std::string& keyColumn,
                                              const std::string& key) {
  Database db;
  VYR_TRY(openToWrite(path, db));
  Statement remove;
  std::string sql = "DELETE FROM \"" + table + "\" WHERE \"" + keyColumn + "\" = ?";
  if (sqlite3_prepare_v2(db.handle, sql.c_str(), -1, &remove.handle, nullptr) != SQLITE_OK)
    return failedTo("delete rows of", path, db.error());
  sqlite3_bind_text(remove.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(remove.handle) != SQLITE_DONE) return failedTo("delete rows of", path, db.error());
  return {};
}

Expected<void> FileSystem::checkpointDatabase(const fs::path& path) {
  Database db;
  VYR_TRY(openToWrite(path, db));
  // A connection opens its -wal with its first read; until then a checkpoint has none to fold.
  if (sqlite3_exec(db.handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
    return failedTo("read the database", path, db.error());
  int rc = sqlite3_wal_checkpoint_v2(db.handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) return failedTo("fold the -wal into", path, sqlite3_errstr(rc));
  return {};
}

}  // namespace vyr::platform
