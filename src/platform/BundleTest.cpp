#include "platform/Bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace vyr::platform {
namespace {

// Each test works under a temporary folder named after the process id, so test processes running
// at once do not share it; it is removed after each test.
class BundleHomeName : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("veyra-bundle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // An app folder whose Info.plist holds `dictBody`, or none at all.
  std::filesystem::path app(const std::string& name, const std::optional<std::string>& dictBody) {
    // A name may be used again: an existing folder is kept and a new dictionary overwrites its
    // Info.plist. Passing none does not delete an earlier file.
    auto dir = root_ / name;
    std::filesystem::create_directories(dir);
    if (dictBody)
      std::ofstream(dir / "Info.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" << *dictBody
                                        << "</dict></plist>";
    return dir;
  }
  std::filesystem::path root_;
};

std::string identifier(const std::string& text) { return "<key>CFBundleIdentifier</key><string>" + text + "</string>"; }

TEST_F(BundleHomeName, AnIdentifierThatIsNoSingleFolderNameIsRefused) {
  for (std::string bad : {"", ".", "..", "../victim", "/tmp/victim", "org.example/sub", "org\\example", "a..b"}) {
    auto home = Bundle(app("bad", identifier(bad))).homeName();
    ASSERT_FALSE(home) << bad;
    // The message has to name the key, so that whoever packages the app can find the cause.
    EXPECT_NE(home.error().find("CFBundleIdentifier"), std::string::npos) << bad;
  }
  auto notText = Bundle(app("number", std::string("<key>CFBundleIdentifier</key><integer>5</integer>"))).homeName();
  EXPECT_FALSE(notText);
  auto good = Bundle(app("good", identifier("org.example.app-1"))).homeName();
  ASSERT_TRUE(good);
  EXPECT_EQ(good->name, "org.example.app-1");
  EXPECT_FALSE(good->derived);
}

// A long identifier (valid, but past what file names and the engine's own paths take) names a
// bounded home: its start and a hash of the whole, the same on every run, another for another.
TEST_F(BundleHomeName, ALongIdentifierNamesABoundedHomeOfItsOwn) {
  const std::string exact = "org.example." + std::string(Bundle::kMaxHomeName - 12, 'a');
  auto kept = Bundle(app("exact", identifier(exact))).homeName();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, exact);
  EXPECT_FALSE(kept->shortened);
  std::vector<std::string> names;
  for (std::size_t length : {200u, 5000u}) {
    for (char filler : {'a', 'b'}) {
      const std::string id = "org.example." + std::string(length, filler);
      auto home = Bundle(app("long", identifier(id))).homeName();
      ASSERT_TRUE(home) << length;
      EXPECT_TRUE(home->shortened);
      EXPECT_EQ(home->name.size(), Bundle::kMaxHomeName);
      EXPECT_TRUE(home->name.starts_with("org.example." + std::string(8, filler))) << home->name;
      EXPECT_EQ(home->name.find_first_of("/\\"), std::string::npos) << home->name;
      EXPECT_EQ(Bundle(app("long", identifier(id))).homeName()->name, home->name) << "the same home from run to run";
      names.push_back(home->name);
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "each identifier has a home of its own";
}

TEST_F(BundleHomeName, AnAppWithoutAnIdentifierGetsAHomeOfItsOwn) {
  auto first = Bundle(app("one", std::nullopt)).homeName();
  auto again = Bundle(app("one", std::nullopt)).homeName();
  auto second = Bundle(app("two", std::string("<key>CFBundleDisplayName</key><string>Two</string>"))).homeName();
  // The temporary stream closes at the end of this statement, so the text is on disk before Bundle
  // reads it.
  std::ofstream(app("three", std::nullopt) / "Info.plist") << "not a property list";
  auto third = Bundle(root_ / "three").homeName();
  for (const auto* home : {&first, &again, &second, &third}) {
    ASSERT_TRUE(*home);
    EXPECT_TRUE((*home)->derived);
    EXPECT_TRUE((*home)->name.starts_with("app-")) << (*home)->name;
    // Without separators or dots, the derived name also meets the rules set for identifiers.
    EXPECT_EQ((*home)->name.find_first_of("/\\."), std::string::npos) << (*home)->name;
  }
  EXPECT_EQ(first->name, again->name) << "the same folder keeps its home from run to run";
  // The names differ because the folders' paths do; what Info.plist holds does not enter the hash.
  EXPECT_NE(first->name, second->name);
  EXPECT_NE(second->name, third->name);
}

}  // namespace
}  // namespace vyr::platform
