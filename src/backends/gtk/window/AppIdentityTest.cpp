/*
 * Checks the id conversion against a table and GLib's own validity test, and the name and icon
 * lookups against small app folders written to disk. The fixture's helpers overwrite Info.plist
 * and config.xml in place, so a test steps through the sources by rewriting them and making a new
 * Bundle for each check.
 */
#include "backends/gtk/window/AppIdentity.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace vyr::gtk {
namespace {

namespace fs = std::filesystem;

class AppIdentityTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("veyra-identity-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir / "www"); }
  void TearDown() override { fs::remove_all(dir); }
  void write(const fs::path& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // Bundle reads it; an existing file is replaced.
    std::ofstream(dir / name) << text;
  }
  void info(const std::string& entries) {
    write("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + entries + "</dict></plist>");
  }
  void config(const std::string& inside) { write("config.xml", "<widget>" + inside + "</widget>"); }
};

TEST(ApplicationId, IsTheIdentifierWhenValidAndAValidIdTheSameWayEveryTimeOtherwise) {
  const std::pair<const char*, const char*> rows[] = {
      {"org.example.todo", "org.example.todo"},
      {"com.example.my-app", "com.example.my-app"},
      {"com.example.2048", "com.example._2048"},
      {"com.exämple.app", "com.ex__mple.app"},
      {"single", "org.veyra.single"},
      {"..a..b..", "a.b"},
      {"", "org.veyra"},
      {"a b.c/d", "a_b.c_d"},
  };
  for (const auto& [identifier, expected] : rows) {
    std::string id = applicationIdFor(identifier);
    EXPECT_EQ(id, expected) << identifier;
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << identifier;
  }
  // A long identifier keeps its start and a hash of the whole: bounded, and its own.
  for (std::size_t length : {200u, 300u, 5000u}) {
    std::string longest = applicationIdFor("org." + std::string(length, 'x'));
    // Exactly the limit, because the cut falls among the x's and no dot has to be removed.
    EXPECT_EQ(longest.size(), 64u) << length;
    EXPECT_TRUE(longest.starts_with("org.xxxxxxxx")) << longest;
    EXPECT_TRUE(g_application_id_is_valid(longest.c_str())) << longest;
    // The two identifiers differ only in a last character that the cut drops, so the hash alone
    // tells them apart.
    EXPECT_NE(longest, applicationIdFor("org." + std::string(length, 'x') + "y")) << length;
  }
}

TEST_F(AppIdentityTest, DisplayNameFromTheInformationListThenTheConfiguration) {
  info("<key>CFBundleName</key><string>Short</string><key>CFBundleDisplayName</key><string>Shown</string>");
  config("<name>Configured</name>");
  EXPECT_EQ(displayNameOf(platform::Bundle(dir)), "Shown");
  info("<key>CFBundleName</key><string>Short</string>");
  EXPECT_EQ(displayNameOf(platform::Bundle(dir)), "Short");
  info("");
  // The line breaks and indentation around the name must not reach the window title.
  config("<name>\n  Configured App\n</name>");
  EXPECT_EQ(displayNameOf(platform::Bundle(dir)), "Configured App");
  config("");
  EXPECT_EQ(displayNameOf(platform::Bundle(dir)), dir.filename().string());
}

TEST_F(AppIdentityTest, IconFromTheInformationListElseTheWidestConfiguredOneInsideTheApp) {
  write("res/small.png", "s");
  write("res/large.png", "l");
  write("icon.png", "i");
  config(R"(<icon src="res/small.png" width="32"/><icon src="res/large.png" width="256"/>)");
  info("");
  // The expected path is made canonical too, as the temporary folder may itself lie behind a link.
  EXPECT_EQ(iconOf(platform::Bundle(dir)).file, fs::canonical(dir / "res/large.png"));
  // config.xml still offers its two icons here; the property list's entry must win over both.
  info("<key>CFBundleIconFile</key><string>icon.png</string>");
  EXPECT_EQ(iconOf(platform::Bundle(dir)).file, fs::canonical(dir / "icon.png"));

  // Named but not there, or outside the app: no file, the name kept for the log.
  info("<key>CFBundleIconFile</key><string>missing.png</string>");
  // The configured icons exist, yet they must not stand in for a named one that is missing.
  EXPECT_EQ(iconOf(platform::Bundle(dir)).named, "missing.png");
  EXPECT_EQ(iconOf(platform::Bundle(dir)).file, std::nullopt);
  fs::create_symlink("/etc/hostname", dir / "www/escape.png");
  // Two ways out of the folder: the first name climbs with "..", the second is a link inside the
  // app whose target lies outside.
  info("<key>CFBundleIconFiles</key><array><string>../../etc/hostname</string><string>www/escape.png</string></array>");
  EXPECT_EQ(iconOf(platform::Bundle(dir)).file, std::nullopt);

  info("");
  config("");
  EXPECT_EQ(iconOf(platform::Bundle(dir)).named, std::nullopt);
}

}  // namespace
}  // namespace vyr::gtk
