#pragma once
// What the page deleted of its stored data since the last launch: its localStorage cleared,
// keys removed from it, IndexedDB databases deleted. Kept in a file beside the backups, one
// line a deletion, written when the page deletes (before the engine writes it to its files,
// which it does a moment later, or only as it closes), so that a launch tells the page's
// deletions from lost files and never brings back what the page removed.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vyr::webstorage {

struct PageDeletions {
  bool localStorageCleared = false;
  std::set<std::string> removedKeys;
  std::set<std::string> deletedDatabases;

  bool any() const { return localStorageCleared || !removedKeys.empty() || !deletedDatabases.empty(); }
  // The page deleted something of its localStorage.
  bool touchedLocalStorage() const { return localStorageCleared || !removedKeys.empty(); }
  // Takes in one deletion's line; false when it is no deletion's line.
  bool add(std::string_view line);
  // The record's lines; a line cut short by a stop is no deletion.
  static PageDeletions parse(std::string_view text);
};

// The line of the page's deletion: `store` "localStorage" with `what` "clear" or "removeItem"
// (of the key `name`), or "indexedDB" with "deleteDatabase" (the database `name`); none for
// any other.
std::optional<std::string> deletionLine(const std::string& store, const std::string& what, const std::string& name);

}  // namespace vyr::webstorage
