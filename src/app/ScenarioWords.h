#pragma once
// The words of scenario lines: numbers as the writer puts them (shortest form that reads back,
// whatever the locale) and the reader takes them, and optional NAME=NUMBER fields.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vyr {

std::string scenarioNumber(double value);
// Exactly `count` numbers, then NAME=NUMBER fields of the names given (each at most once);
// none when the words are not so.
struct ScenarioNumbers {
  std::vector<double> numbers;
  std::map<std::string, double> fields;
};
std::optional<ScenarioNumbers> readScenarioNumbers(const std::string& rest, std::size_t count,
                                                   const std::vector<std::string>& fieldNames = {});

}  // namespace vyr
