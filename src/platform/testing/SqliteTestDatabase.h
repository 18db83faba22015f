#pragma once
// Test support: real SQLite databases of one table of key/value rows, in WAL mode as the web
// engine keeps its storage, written and read as the engine would. Included by test programs
// only (they link SQLite).
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace vyr::testing {

class SqliteTestDatabase {
 public:
  // Opens (creating) the database; it stays open, with its -wal beside it, until destroyed.
  explicit SqliteTestDatabase(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + file.string());
    run("PRAGMA journal_mode=WAL");
    // Checkpoints only when asked: what was written stays in the -wal, as with a busy engine.
    run("PRAGMA wal_autocheckpoint=0");
    run("CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value TEXT)");
  }
  ~SqliteTestDatabase() { sqlite3_close(db_); }
  SqliteTestDatabase(const SqliteTestDatabase&) = delete;
  SqliteTestDatabase& operator=(const SqliteTestDatabase&) = delete;

  void set(const std::string& key, const std::string& value) {
    run("INSERT INTO ItemTable VALUES ('" + key + "', '" + value + "')");
  }
  void run(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string why = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(sql + ": " + why);
    }
  }

  // Writes a closed database holding one row (the engine's files after it ended).
  static void write(const std::filesystem::path& file, const std::string& key, const std::string& value) {
    std::filesystem::create_directories(file.parent_path());
    SqliteTestDatabase(file).set(key, value);
  }
  // The row's value as a reader opening the file sees it; none when the file is no whole
  // database or lacks the row.
  static std::optional<std::string> read(const std::filesystem::path& file, const std::string& key) {
    if (!std::filesystem::exists(file)) return std::nullopt;
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr) == SQLITE_OK &&
          sqlite3_prepare_v2(db, "SELECT value FROM ItemTable WHERE key = ?", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
          value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      }
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace vyr::testing
