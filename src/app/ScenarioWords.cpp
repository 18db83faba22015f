/*
 * Splits scenario words with a stream but converts numbers with from_chars and to_chars, which
 * ignore the locale.
 */
#include "app/ScenarioWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace vyr {
namespace {

// The whole word has to be one finite number: `1.5x` stops early at the `x`, and `inf` and `nan`
// parse but are turned away.
std::optional<double> number(const std::string& word) {
  double value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::string scenarioNumber(double value) {
  char text[32];
  // The shortest form of a double takes at most 24 characters, so 32 are enough.
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : "0";
}

std::optional<ScenarioNumbers> readScenarioNumbers(const std::string& rest, std::size_t count,
                                                   const std::vector<std::string>& fieldNames) {
  std::istringstream words(rest);
  ScenarioNumbers read;
  std::string word;
  while (words >> word) {
    auto equals = word.find('=');
    if (equals == std::string::npos) {
      auto value = number(word);
      // A bare number fails once a field was read or `count` is reached, which keeps numbers ahead
      // of fields.
      if (!value || !read.fields.empty() || read.numbers.size() == count) return std::nullopt;
      read.numbers.push_back(*value);
      continue;
    }
    std::string name = word.substr(0, equals);
    auto value = number(word.substr(equals + 1));
    bool known = std::find(fieldNames.begin(), fieldNames.end(), name) != fieldNames.end();
    // With count 2 and a field `r`, `1 2 r=3` is read, but `1 r=3 2` fails here at `r=3`.
    if (!value || !known || read.fields.count(name) || read.numbers.size() != count) return std::nullopt;
    read.fields[name] = *value;
  }
  if (read.numbers.size() != count) return std::nullopt;
  return read;
}

}  // namespace vyr
