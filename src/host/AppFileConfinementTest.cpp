/*
 * Builds a real folder tree with symbolic links in a scratch folder, then asks the confinement
 * rule about file URLs that point into and around it. Real links are needed because the rule
 * judges a path by what the file system resolves it to. Each test gets a fresh tree, and URL texts
 * carry a placeholder because the scratch name differs on every run.
 */
#include "host/AppFileConfinement.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/Bundle.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// A scratch folder holding an app (bundle and home), a folder beside it, and links between
// them. The bundle is named through a link, as a user's folder may be.
class AppFileConfinementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vyr-confinement-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    scratch = pattern;
    // Folders come before files throughout this setup, because opening an output stream creates no
    // missing folder.
    for (const char* folder : {"app/www", "outside", "home"}) fs::create_directories(scratch / folder);
    write("app/config.xml");
    write("app/www/index.html");
    write("outside/secret.txt");
    write("home/elsewhere.txt");
    fs::create_symlink(scratch / "app", scratch / "app-link");
    // The name begins with "app", so comparing paths as plain text would take it for part of the
    // bundle. The rule compares whole components: relative to app, the file is
    // ../app-sibling/x.txt, which starts with ".." and is outside.
    fs::create_directories(scratch / "app-sibling");
    write("app-sibling/x.txt");
    home = std::make_unique<platform::HomeFolders>(scratch / "home");
    write("home/Documents/note.txt");
    write("home/Library/Caches/cached.txt");
    write("home/tmp/vyr_photo_001.jpg");
    // These two folders are the ones the rule excludes although they lie inside the allowed
    // Library.
    fs::create_directories(home->webData());
    fs::create_directories(home->webCaches());
    write("home/Library/WebKit/cookies.sqlite");
    write("home/Library/Caches/WebKit/cached.bin");
    fs::create_symlink(scratch / "outside/secret.txt", scratch / "app/www/secret-link");
    fs::create_symlink(scratch / "outside", scratch / "app/www/outside-link");
    fs::create_symlink(scratch / "home/Documents/note.txt", scratch / "app/www/note-link");
    fs::create_symlink("/etc/hostname", scratch / "app/www/hostname-link");
    fs::create_symlink(scratch / "home/Library", scratch / "app/www/library-link");
    // Shares its first letters with the excluded WebKit folder but must stay reachable, which
    // checks that exclusion also goes by whole components.
    write("home/Library/WebKitty.txt");
  }
  void TearDown() override {
    std::error_code ec;
    // Removal deletes the links themselves and does not follow them, so /etc/hostname is
    // untouched. Errors go into ec, so a failed cleanup does not fail the test.
    fs::remove_all(scratch, ec);
  }
  // The file's content is its own relative path; the tests depend only on where it lies.
  void write(const std::string& relative) { std::ofstream(scratch / relative) << relative; }
  // "{s}" in the text stands for the scratch folder.
  Url url(std::string text) const {
    for (auto at = text.find("{s}"); at != std::string::npos; at = text.find("{s}"))
      text.replace(at, 3, scratch.string());
    auto parsed = Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    // A text that does not parse has already failed the expectation above; the blank page only
    // lets the remaining rows run.
    return parsed.value_or(*Url::parse("about:blank"));
  }
  // The bundle is given by its link, yet files are also requested under the real app folder. Both
  // match because the rule resolves its folders on construction, so the tree must exist before
  // this call.
  AppFileConfinement confinement(std::vector<fs::path> unsafe = {}) const {
    return AppFileConfinement::ofApp(platform::Bundle(scratch / "app-link"), *home, unsafe);
  }

  fs::path scratch;
  std::unique_ptr<platform::HomeFolders> home;
};

struct Row {
  const char* url;
  bool refused;
};

TEST_F(AppFileConfinementTest, FileUrlsReachOnlyTheAppsFolders) {
  // Each path is read twice, and one bad reading refuses it. For
  // outside-link/../app-sibling/x.txt, removing dots first gives app/www/app-sibling/x.txt, which
  // is inside; following the link first leads to outside, then up to the scratch folder and into
  // app-sibling, which is not. A missing file such as not-there-yet.html passes, since resolution
  // needs only the existing part of the path.
  const Row rows[] = {
      {"file://{s}/app/www/index.html", false},
      {"file://{s}/app-link/www/index.html", false},
      {"file://{s}/app/config.xml", false},
      {"file://{s}/app/www/", false},
      {"file://{s}/app/www/not-there-yet.html", false},
      {"file://{s}/home/Documents/note.txt", false},
      {"file://{s}/home/Library/Caches/cached.txt", false},
      {"file://{s}/home/tmp/vyr_photo_001.jpg", false},
      {"file://localhost{s}/app/www/index.html", false},
      {"FILE://{s}/app/www/index.html", false},
      // A link inside the app to another of its folders.
      {"file://{s}/app/www/note-link", false},
      // Dot segments that stay inside, plain and escaped.
      {"file://{s}/app/www/../config.xml", false},
      {"file://{s}/app/www/%2E%2E/config.xml", false},
      {"file://{s}/app/www/./index.html", false},

      {"file:///etc/hostname", true},
      {"FILE:///etc/hostname", true},
      {"file://{s}/outside/secret.txt", true},
      {"file://{s}/home/elsewhere.txt", true},
      // The engine's own data inside the Library, however spelled.
      {"file://{s}/home/Library/WebKit/cookies.sqlite", true},
      {"file://{s}/home/Library/WebKit", true},
      {"file://{s}/home/Library/Caches/WebKit/cached.bin", true},
      {"file://{s}/home/Library/Caches/../WebKit/./cookies.sqlite", true},
      {"file://{s}/app/www/library-link/WebKit/cookies.sqlite", true},
      {"file://{s}/home/Library/WebKitty.txt", false},
      {"file://{s}/home/Library/../elsewhere.txt", true},
      {"file://{s}/app-sibling/x.txt", true},
      {"file://{s}/app/www/../../outside/secret.txt", true},
      {"file://{s}/app/www/../../../../../../etc/hostname", true},
      {"file://{s}/app/www/%2e%2e/%2e%2e/outside/secret.txt", true},
      {"file://{s}/app/www/.%2e/%2e./outside/secret.txt", true},
      {"file://{s}/app/www/..%2f..%2foutside/secret.txt", true},
      {"file://{s}/app/www/not-there/../../../outside/secret.txt", true},
      // Links inside the app that point out of it.
      {"file://{s}/app/www/secret-link", true},
      {"file://{s}/app/www/hostname-link", true},
      {"file://{s}/app/www/outside-link/secret.txt", true},
      // Spelled as inside, but the kernel walks the link first and comes out beside the app.
      {"file://{s}/app/www/outside-link/../app-sibling/x.txt", true},
      // Another machine's file, and escapes that decode to no path.
      {"file://elsewhere{s}/app/www/index.html", true},
      {"file://{s}/app/www/%00.html", true},
      {"file://{s}/app/www/%FF.html", true},
      {"file:relative/www/index.html", true},
  };
  auto rule = confinement();
  for (const auto& row : rows) EXPECT_EQ(rule.refuses(url(row.url)), row.refused) << row.url;
}

TEST_F(AppFileConfinementTest, OtherSchemesAreNotItsBusiness) {
  auto rule = confinement();
  // The blob address contains a file URL, but its own scheme is blob, so the rule lets it pass.
  for (const char* text : {"http://example.com/etc/hostname", "data:text/plain,x", "blob:file:///x", "about:blank"})
    EXPECT_FALSE(rule.refuses(*Url::parse(text))) << text;
}

TEST_F(AppFileConfinementTest, FoldersNamedForDevelopmentAreReachableTooAndNothingElse) {
  auto rule = confinement({scratch / "outside"});
  EXPECT_FALSE(rule.refuses(url("file://{s}/outside/secret.txt")));
  // The same link is refused in the table above; it passes here because its target now lies in an
  // allowed folder.
  EXPECT_FALSE(rule.refuses(url("file://{s}/app/www/secret-link")));
  // The home folder itself is not allowed, only Documents, Library and tmp within it.
  EXPECT_TRUE(rule.refuses(url("file://{s}/home/elsewhere.txt")));
  EXPECT_TRUE(rule.refuses(url("file:///etc/hostname")));
}

}  // namespace
}  // namespace vyr
