/*
 * Feeds word lists to parseRunOptions and parseDevOptions and checks the fields or the exact error
 * line that comes back. The app folders are real ones on disk, because the parser looks for
 * config.xml and for the folders named in options. One test changes the locale to show that
 * numbers are read the same way under it.
 */
#include "app/RunOptions.h"

#include <gtest/gtest.h>

#include "backends/sim/SimAppFolder.h"
#include "base/testing/DecimalCommaLocale.h"

namespace vyr {
namespace {

TEST(RunOptions, ReadsEveryOption) {
  sim::SimAppFolder app;
  app.config("");
  std::string dir = app.path().string();
  sim::SimAppFolder shared;
  // The file brings lib into being, since the option accepts only folders that exist.
  shared.file("lib/x.js", "");
  // The app folder and the URL stand among the options: plain words are told apart by their order
  // among themselves, not by their place in the line.
  auto parsed = parseRunOptions({"--size", "800x600", dir, "myapp://item/7", "--screenshot", "shot.png", "--exit-after",
                                 "2.5", "--exit-after-load", "--inspect", "--log-file", "run.log", "--record", "session.scenario", "--new-instance",
                                 "--unsafe-allow-folder", (shared.path() / "lib" / "..").string(), "--unsafe-allow-folder",
                                 (shared.path() / "lib").string(), "--automation", "--home", "app-home"});
  ASSERT_TRUE(parsed) << parsed.error();
  const RunOptions& o = *parsed;
  EXPECT_EQ(o.appDir, app.path());
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_EQ(o.screenshot, std::filesystem::path("shot.png"));
  EXPECT_EQ(o.exitAfterSeconds, 2.5);
  EXPECT_TRUE(o.exitAfterLoad);
  EXPECT_TRUE(o.inspect);
  EXPECT_EQ(o.logFile, std::filesystem::path("run.log"));
  EXPECT_EQ(o.record, std::filesystem::path("session.scenario"));
  EXPECT_TRUE(o.sizeGiven);
  EXPECT_EQ(o.open, "myapp://item/7");
  EXPECT_TRUE(o.newInstance);
  // lib/.. comes back as the shared folder itself, without a trailing slash, and the folders keep
  // the order given.
  EXPECT_EQ(o.unsafeAllowedFolders, (std::vector<std::filesystem::path>{shared.path(), shared.path() / "lib"}));
  EXPECT_TRUE(o.automation);
  EXPECT_EQ(o.home, std::filesystem::absolute("app-home"));

  // With the folder alone, the other fields keep the defaults that RunOptions declares.
  auto plain = parseRunOptions({dir});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->width, 390);
  EXPECT_EQ(plain->height, 844);
  EXPECT_FALSE(plain->exitAfterLoad);
  EXPECT_FALSE(plain->sizeGiven);
  EXPECT_EQ(plain->open, std::nullopt);
  EXPECT_EQ(plain->record, std::nullopt);
  EXPECT_FALSE(plain->automation);
  EXPECT_EQ(plain->home, std::nullopt);
}

TEST(RunOptions, SecondsReadWithAPointUnderADecimalCommaLocale) {
  sim::SimAppFolder app;
  app.config("");
  testing::DecimalCommaLocale german;
  // Without the comma locale in force the test would pass and prove nothing. Under it, a plain
  // strtod stops at the point and reads 2.
  ASSERT_TRUE(german.active());
  auto parsed = parseRunOptions({app.path().string(), "--exit-after", "2.5"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->exitAfterSeconds, 2.5);
}

TEST(RunOptions, BadArgumentsGiveOneClearMessage) {
  sim::SimAppFolder app;
  app.config("");
  sim::SimAppFolder bare;  // no config.xml
  std::string dir = app.path().string();
  struct Row {
    std::vector<std::string> words;
    std::string error;
  };
  // After the first two rows, each starts with a valid app folder, so what follows it is the only
  // thing wrong. 390 has no x, 0x844 has a width of zero, and config.xml exists but is a file, not
  // a folder.
  const Row rows[] = {
      {{}, "name the app folder: veyra run APP_DIR"},
      {{bare.path().string()}, "no config.xml in " + bare.path().string()},
      {{dir, "--size", "390"}, "--size needs WIDTHxHEIGHT, for example 390x844"},
      {{dir, "--size", "0x844"}, "--size needs WIDTHxHEIGHT, for example 390x844"},
      {{dir, "--size"}, "--size needs WIDTHxHEIGHT, for example 390x844"},
      {{dir, "--exit-after", "soon"}, "--exit-after needs a number of seconds above 0"},
      {{dir, "--exit-after", "-1"}, "--exit-after needs a number of seconds above 0"},
      {{dir, "--screenshot"}, "--screenshot needs a file name"},
      {{dir, "--record"}, "--record needs a file name"},
      {{dir, "--home"}, "--home needs a folder"},
      {{dir, "--fullscreen"}, "unknown option --fullscreen"},
      {{dir, "--unsafe-allow-folder"}, "--unsafe-allow-folder needs an existing folder"},
      {{dir, "--unsafe-allow-folder", (app.path() / "config.xml").string()}, "--unsafe-allow-folder needs an existing folder"},
      {{dir, "--unsafe-allow-folder", (app.path() / "not-there").string()}, "--unsafe-allow-folder needs an existing folder"},
      {{dir, "a.txt", "b.txt"}, "one app folder and one URL or file only (a.txt and b.txt)"},
  };
  for (const auto& row : rows) {
    auto parsed = parseRunOptions(row.words);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), row.error);
  }
}

TEST(RunOptions, DevelopmentTurnsTheInspectorOnAndTakesADevServer) {
  sim::SimAppFolder app;
  app.config("");
  std::string dir = app.path().string();
  auto plain = parseDevOptions({dir, "--size", "800x600"});
  ASSERT_TRUE(plain) << plain.error();
  // The inspector is on although --inspect was not given, and --size still works because
  // parseRunOptions reads it.
  EXPECT_TRUE(plain->development);
  EXPECT_TRUE(plain->inspect);
  EXPECT_FALSE(plain->developmentServer);
  EXPECT_EQ(plain->width, 800);
  // --url stands before the app folder here. parseDevOptions removes it together with its value,
  // so parseRunOptions sees the folder alone.
  auto served = parseDevOptions({"--url", "http://localhost:5173/", dir});
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(served->developmentServer->absoluteString(), "http://localhost:5173/");
  for (auto bad : {"localhost:5173", "file:///tmp/x", "http://", "ws://localhost/"})
    EXPECT_FALSE(parseDevOptions({dir, "--url", bad})) << bad;
  EXPECT_FALSE(parseRunOptions({dir, "--url", "http://localhost:5173/"})) << "run has no --url";
}

}  // namespace
}  // namespace vyr
