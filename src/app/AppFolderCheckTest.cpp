/*
 * Runs both folder checks on real files in a temporary folder and compares the whole error text,
 * so that a change of wording, line or column shows up. One test goes from no folder to an empty
 * one to one with a config.xml; the other walks a table of file pairs, each written into a fresh
 * folder.
 */
#include "app/AppFolderCheck.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vyr {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run at once apart. The destructor removes the folder
// with its contents, so an Info.plist from one row cannot reach the next.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("veyra-folder-check-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
};

const char* kConfig = "<?xml version=\"1.0\"?>\n<widget id=\"a.b\">\n  <content src=\"index.html\" />\n</widget>\n";
const char* kPlist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>a.b</string></dict></plist>";

TEST(AppFolderCheck, AMissingFolderOrConfigSaysWhatIsMissing) {
  Scratch scratch;
  auto missing = findAppFolder(scratch.dir / "nothere");
  ASSERT_FALSE(missing);
  std::string folder = (scratch.dir / "nothere").string();
  // The folder is expected without quotes, which holds while the temporary path has only
  // characters that shellWord leaves plain.
  EXPECT_EQ(missing.error(), folder + " does not exist (veyra create " + folder + " makes a new app there)");
  auto empty = findAppFolder(scratch.dir);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "no config.xml in " + scratch.dir.string());
  scratch.write("config.xml", kConfig);
  EXPECT_TRUE(findAppFolder(scratch.dir));
}

TEST(AppFolderCheck, BrokenFilesAreNamedWithTheParsersLineColumnAndMessage) {
  struct Row {
    std::string config, plist;  // plist "" for none
    std::string error;          // "" when the folder passes
  };
  // Columns count from 1 and point at the name in the end tag. The closing widget tag has two
  // signs before its name, hence column 3; in the broken plist the eight characters of the string
  // tag, the b and two signs come before the d at column 12.
  const Row rows[] = {
      {kConfig, kPlist, ""},
      {kConfig, "", ""},
      {"<?xml version=\"1.0\"?>\n<widget>\n  <feature name=\"A\">\n</widget>\n", kPlist,
       "config.xml line 4, column 3: mismatched tag"},
      {"", kPlist, "config.xml line 1, column 1: no element found"},
      {kConfig, "<?xml version=\"1.0\"?>\n<plist><dict><key>a</key>\n<string>b</dict></plist>", "Info.plist line 3, column 12: mismatched tag"},
      {kConfig, "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", "Info.plist: its top-level value must be a <dict>"},
  };
  for (const Row& row : rows) {
    Scratch scratch;
    scratch.write("config.xml", row.config);
    if (!row.plist.empty()) scratch.write("Info.plist", row.plist);
    auto checked = checkAppFiles(scratch.dir);
    EXPECT_EQ(checked ? std::string() : checked.error(), row.error) << row.config << row.plist;
  }
}

}  // namespace
}  // namespace vyr
