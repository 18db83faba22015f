/*
 * Checks the exclusion rules by passing relative paths and pattern lists to leftOutOfPackage. No
 * file needs to exist, because matching works on the path's text alone.
 */
#include "app/PackageFiles.h"

#include <gtest/gtest.h>

namespace vyr {
namespace {

TEST(PackageFiles, DevelopmentFilesStayOutAndTheAppsOwnFilesGoIn) {
  auto defaults = packageExclusions(defaultPackageExclusions());
  struct Row {
    const char* path;
    bool leftOut;
  };
  // Paired rows show the two kinds of pattern: /types matches types in the app folder but not
  // www/types, while .git has no slash and matches www/.git by name. types/veyra.d.ts is out
  // because its first part, types, already matches.
  const Row rows[] = {{"jsconfig.json", true},       {"types", true},
                      {"types/veyra.d.ts", true},    {"www/types", false},
                      {"www/jsconfig.json", false},  {".vscode", true},
                      {"www/app.js.swp", true},      {"www/index.html~", true},
                      {"www/.git", true},            {"www/index.html", false},
                      {"config.xml", false},         {"Info.plist", false},
                      {"www/veyra.d.mts", false},    {"node_modules/typescript/bin/tsc", true},
                      {"package.json", true},        {"www/package.json", false}};
  for (const Row& row : rows) EXPECT_EQ(leftOutOfPackage(row.path, defaults), row.leftOut) << row.path;
}

TEST(PackageFiles, ConfigChosenPatternsReplaceTheDefaults) {
  auto chosen = packageExclusions("  /types  *.map ");
  EXPECT_EQ(chosen, (std::vector<std::string>{"/types", "*.map"}));
  EXPECT_TRUE(leftOutOfPackage("types", chosen));
  EXPECT_TRUE(leftOutOfPackage("www/app.js.map", chosen));
  EXPECT_FALSE(leftOutOfPackage("jsconfig.json", chosen)) << "the defaults no longer apply";
  EXPECT_FALSE(leftOutOfPackage("www/anything", packageExclusions(""))) << "an empty list ships every file";
  EXPECT_TRUE(leftOutOfPackage("www/img/a.png", packageExclusions("/www/img/*.png")));
  // The paths tried are www, www/img, www/img/deep and www/img/deep/a.png; none fits, since *
  // doesn't match a slash here.
  EXPECT_FALSE(leftOutOfPackage("www/img/deep/a.png", packageExclusions("/www/img/*.png"))) << "* stays in one folder";
}

}  // namespace
}  // namespace vyr
