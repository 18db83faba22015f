// Every quoted include in src stays within what its layer may include, as the layers' build
// files state it (written to the rules file at configure time). Test files (*Test.cpp and
// everything in a testing/ folder) may also include the simulated backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTestsMayAdd = "backends/sim";

// Layer → the layers it may include, itself among them.
using Rules = std::map<std::string, std::set<std::string>>;

// Lines "layer: seen seen ...".
Rules readRules(std::istream& in) {
  Rules rules;
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string layer = line.substr(0, colon);
    std::istringstream seen(line.substr(colon + 1));
    auto& allowed = rules[layer];
    allowed.insert(layer);
    for (std::string word; seen >> word;) allowed.insert(word);
  }
  return rules;
}

// The layer a path below src belongs to: the longest declared layer that is a folder prefix.
std::string layerOf(const std::string& path, const Rules& rules) {
  std::string best;
  for (const auto& [layer, allowed] : rules)
    if (path.starts_with(layer + "/") && layer.size() > best.size()) best = layer;
  return best;
}

bool isTestFile(const std::string& path) {
  return path.ends_with("Test.cpp") || path.find("/testing/") != std::string::npos;
}

// One line per include that crosses, "src/<file>:<line>: ...".
std::vector<std::string> crossings(const fs::path& src, const Rules& rules) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".in")) continue;
    std::string file = fs::relative(entry.path(), src).generic_string();
    std::string layer = layerOf(file, rules);
    if (layer.empty()) {
      found.push_back("src/" + file + ": belongs to no layer");
      continue;
    }
    std::set<std::string> allowed = rules.at(layer);
    if (isTestFile(file)) allowed.insert(kTestsMayAdd);
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      std::string target = layerOf(match[1], rules);
      if (target.empty()) {
        found.push_back("src/" + file + ":" + std::to_string(number) + ": includes \"" + match[1].str() +
                        "\", which belongs to no layer");
      } else if (!allowed.contains(target)) {
        found.push_back("src/" + file + ":" + std::to_string(number) + ": " + layer + " may not include " + target +
                        " (\"" + match[1].str() + "\")");
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

TEST(LayeringTest, NoIncludeInTheSourcesCrossesALayer) {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_TRUE(source) << "VYR_SOURCE_DIR names the source tree";
  std::ifstream in(VYR_LAYER_RULES);
  Rules rules = readRules(in);
  ASSERT_TRUE(rules.contains("host") && rules.contains("app")) << "no rules read from " << VYR_LAYER_RULES;
  auto found = crossings(fs::path(source) / "src", rules);
  EXPECT_TRUE(found.empty()) << joined(found);
}

// The check itself, on a small tree: what it must report, and what it must let pass.
TEST(LayeringTest, NamesFileAndLineOfEachCrossing) {
  fs::path src = fs::path(testing::TempDir()) / ("layering-" + std::to_string(::getpid())) / "src";
  fs::remove_all(src.parent_path());
  auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((src / file).parent_path());
    std::ofstream(src / file) << text;
  };
  write("base/Text.h", "#pragma once\n#include <string>\n");
  write("host/Queue.cpp", "#include \"host/Queue.h\"\n\n#include \"base/Text.h\"\n  #  include \"app/Main.h\"\n");
  write("host/QueueTest.cpp", "#include \"backends/sim/SimPlatform.h\"\n");
  write("host/testing/Fixture.h", "#include \"backends/sim/SimPlatform.h\"\n");
  write("host/Fixture.h", "#include \"backends/sim/SimPlatform.h\"\n#include \"nowhere/Thing.h\"\n");
  write("stray/Thing.h", "#pragma once\n");
  // Folders of one layer with rules of their own; a layer's statements add up.
  write("backends/gtk/Platform.cpp", "#include \"backends/gtk/sensors/Compass.h\"\n");
  write("backends/gtk/sensors/Compass.h", "#include \"backends/gtk/Kit.h\"\n#include \"backends/gtk/sharing/Sheet.h\"\n");
  std::istringstream rules(
      "base: \nhost: base\napp: base host\nbackends/sim: base\nbackends/gtk: base\nbackends/gtk: backends/gtk/sensors\n"
      "backends/gtk/sensors: backends/gtk\nbackends/gtk/sharing: backends/gtk\n");
  EXPECT_EQ(crossings(src, readRules(rules)),
            (std::vector<std::string>{
                "src/backends/gtk/sensors/Compass.h:2: backends/gtk/sensors may not include backends/gtk/sharing "
                "(\"backends/gtk/sharing/Sheet.h\")",
                "src/host/Fixture.h:1: host may not include backends/sim (\"backends/sim/SimPlatform.h\")",
                "src/host/Fixture.h:2: includes \"nowhere/Thing.h\", which belongs to no layer",
                "src/host/Queue.cpp:4: host may not include app (\"app/Main.h\")",
                "src/stray/Thing.h: belongs to no layer",
            }));
  fs::remove_all(src.parent_path());
}

}  // namespace
