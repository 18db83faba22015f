/*
 * Turns each page deletion into a JSON array of two strings, the kind and the name, and reads such
 * lines back. The store is not written, since the kind alone tells add which field to fill.
 * deletionLine appends no newline itself, yet parse counts a line only when one follows it.
 */
#include "host/WebStoragePageDeletions.h"

#include "base/Json.h"
#include "base/Value.h"

namespace vyr::webstorage {

bool PageDeletions::add(std::string_view line) {
  auto parsed = parseJson(line);
  if (!parsed || !parsed->isArray() || parsed->asArray().size() != 2) return false;
  const auto& parts = parsed->asArray();
  if (!parts[0].isString() || !parts[1].isString()) return false;
  const std::string& kind = parts[0].asString();
  if (kind == "clear") localStorageCleared = true;
  else if (kind == "removeItem") removedKeys.insert(parts[1].asString());
  else if (kind == "deleteDatabase") deletedDatabases.insert(parts[1].asString());
  else return false;
  return true;
}

PageDeletions PageDeletions::parse(std::string_view text) {
  PageDeletions deletions;
  for (std::size_t start = 0; start < text.size();) {
    auto end = text.find('\n', start);
    // Only a line with its end was written whole.
    if (end == std::string_view::npos) break;
    // The result is ignored on purpose of the loop: a line add refuses changes nothing, and the
    // lines after it still count.
    deletions.add(text.substr(start, end - start));
    start = end + 1;
  }
  return deletions;
}

std::optional<std::string> deletionLine(const std::string& store, const std::string& what, const std::string& name) {
  bool known = (store == "localStorage" && (what == "clear" || what == "removeItem")) ||
               (store == "indexedDB" && what == "deleteDatabase");
  if (!known) return std::nullopt;
  // A clear still carries a second, empty string, because add refuses an array whose size is not
  // two.
  auto line = encodeJson(Value(Array{Value(what), Value(what == "clear" ? std::string() : name)}));
  if (!line) return std::nullopt;
  return *line;
}

}  // namespace vyr::webstorage
