/*
 * Generates plugin projects in a scratch folder and checks them by their text and parsed config,
 * without compiling anything. One test follows the name TextTools through files that must agree on
 * it; the other checks that bad names and taken folders are refused.
 */
#include "app/PluginTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backends/sim/SimPlatform.h"
#include "host/VYRConfigParser.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes running at the same time apart. The destructor removes the
// folder even when an ASSERT leaves the test early.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("veyra-plugin-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
};

// A file that can't be opened reads as an empty text, so a missing file shows up as a failed
// search.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Building and running the skeleton is the plugin.skeleton story's; here its app's wiring.
TEST(PluginTemplate, TheAppDeclaresTheServiceAndItsPageLoadsTheModule) {
  Scratch scratch;
  auto created = createPlugin("TextTools", scratch.dir);
  ASSERT_TRUE(created) << created.error();
  fs::path app = scratch.dir / "TextTools" / "app";
  auto sim = sim::SimPlatform::install({.appDir = app});
  VYRConfigParser config;
  ASSERT_TRUE(config.parseFile((app / "config.xml").string()));
  // The key is the feature name in lower case, the value the class name as written.
  EXPECT_EQ(config.pluginsDict.at("texttools"), "TextTools");
  EXPECT_NE(read(app / "www" / "index.html").find("<script src=\"textTools.js\"></script>"), std::string::npos);
  EXPECT_NE(read(app / "www" / "textTools.js").find("veyra.defineModule('textTools'"), std::string::npos);
  EXPECT_NE(read(app / "jsconfig.json").find("\"types/textTools.d.ts\""), std::string::npos);
  EXPECT_NE(read(scratch.dir / "TextTools" / "CMakeLists.txt").find("veyra_add_app_host(texttools-host SERVICES TextTools"),
            std::string::npos);
}

TEST(PluginTemplate, RefusesNamesThatAreNoClassNamesAndFoldersThatExist) {
  Scratch scratch;
  for (const char* name : {"", "clipboard", "Clip board", "9Lives", "Clip-Board", "../Up"}) {
    auto created = createPlugin(name, scratch.dir);
    ASSERT_FALSE(created) << name;
    EXPECT_NE(created.error().find("is no class name"), std::string::npos) << created.error();
  }
  EXPECT_TRUE(fs::is_empty(scratch.dir)) << "a refused name writes nothing";
  // Taken passes the name check, so the refusal has to come from the folder check.
  fs::create_directory(scratch.dir / "Taken");
  auto created = createPlugin("Taken", scratch.dir);
  ASSERT_FALSE(created);
  EXPECT_NE(created.error().find("exists already"), std::string::npos) << created.error();
}

}  // namespace
}  // namespace vyr
