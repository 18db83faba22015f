/*
 * Checks on the real file system that a share writes inside its own folder and takes away nothing
 * else. Each test works under a root with two files that belong to no share, "precious" beside the
 * temporary folder and "own" inside it. Inner scopes end a share early, so that the test can look
 * at what its destructor left.
 */
#include "plugins/sharing/ShareFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace vyr {
namespace {

namespace fs = std::filesystem;

class ShareFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's root.
    root = fs::temp_directory_path() / ("share-folder-test-" + std::to_string(::getpid()));
    fs::create_directories(root / "tmp");
    std::ofstream(root / "precious") << "keep";
    std::ofstream(root / "tmp" / "own") << "keep";
  }
  void TearDown() override { fs::remove_all(root); }
  // Every file under the root, by path relative to it.
  std::set<std::string> everything() const {
    std::set<std::string> found;
    // The walk does not follow links to directories, so a link back to the root would not make it
    // endless.
    for (const auto& entry : fs::recursive_directory_iterator(root)) found.insert(fs::relative(entry.path(), root).string());
    return found;
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path root;
};

TEST_F(ShareFolderTest, HostileNamesWriteNothingAndTheEndRemovesOnlyTheShare) {
  // The listing is taken before the share exists and compared after the refusals and again after
  // its end.
  auto before = everything();
  const Bytes bytes{'h', 'i'};
  {
    ShareFolder share(root / "tmp");
    // The length 6 is given because the text holds a NUL and would otherwise end after "x". The
    // 256 characters are one more than a name may have.
    const std::string refused[] = {"", ".", "..", "../precious", "a/b", "/etc/passwd", std::string("x\0.pdf", 6),
                                   std::string(256, 'n'), "../../tmp/own"};
    for (const auto& name : refused) EXPECT_FALSE(share.store(name, bytes)) << ::testing::PrintToString(name);
    EXPECT_EQ(everything(), before) << "a refused name made the folder or a file";
    // Names that are odd but stay inside.
    for (const std::string& name : std::vector<std::string>{"..hidden", "back\\slash", std::string(255, 'n'), " .pdf"}) {
      // The name of 255 characters is the longest accepted, and the backslash is an ordinary
      // character here.
      auto path = share.store(name, bytes);
      ASSERT_TRUE(path) << name;
      EXPECT_EQ(fs::path(*path).parent_path(), share.folder());
      EXPECT_EQ(read(*path), "hi");
    }
    EXPECT_EQ(read(root / "precious"), "keep");
    EXPECT_EQ(read(root / "tmp" / "own"), "keep");
  }
  EXPECT_EQ(everything(), before);
}

// Numbers count separately for each name, so "file" starts anew after three "file.png".
TEST_F(ShareFolderTest, SameNamesGetNumberedFilesAndEachKeepsItsBytes) {
  ShareFolder share(root / "tmp");
  auto first = share.store("file.png", {'1'});
  auto second = share.store("file.png", {'2'});
  auto third = share.store("file.png", {'3'});
  auto bare = share.store("file", {'4'});
  auto bareAgain = share.store("file", {'5'});
  auto dotted = share.store(".profile", {'6'});
  auto dottedAgain = share.store(".profile", {'7'});
  // The paths are dereferenced below, so a missing one has to stop the test here.
  ASSERT_TRUE(first && second && third && bare && bareAgain && dotted && dottedAgain);
  struct Row {
    std::string path, name, content;
  };
  for (const auto& row : {Row{*first, "file.png", "1"}, Row{*second, "file-2.png", "2"}, Row{*third, "file-3.png", "3"},
                          Row{*bare, "file", "4"}, Row{*bareAgain, "file-2", "5"}, Row{*dotted, ".profile", "6"},
                          Row{*dottedAgain, ".profile-2", "7"}}) {
    // Contents are compared after the last store, which would show a later file overwriting an
    // earlier one.
    EXPECT_EQ(fs::path(row.path).filename(), row.name);
    EXPECT_EQ(read(row.path), row.content);
  }
}

// Both shares have the same parent and store the same name, so only their folders keep the files
// apart.
TEST_F(ShareFolderTest, TwoSharesNeverShareAFolder) {
  ShareFolder one(root / "tmp"), two(root / "tmp");
  auto a = one.store("file.pdf", {'a'});
  auto b = two.store("file.pdf", {'b'});
  ASSERT_TRUE(a && b);
  EXPECT_NE(one.folder(), two.folder());
  EXPECT_EQ(read(*a), "a");
  EXPECT_EQ(read(*b), "b");
}

TEST_F(ShareFolderTest, LinksPlantedInTheShareAreRemovedNotFollowed) {
  {
    ShareFolder share(root / "tmp");
    ASSERT_TRUE(share.store("x", {'x'}));
    // The first link points at the root, which holds the share itself; following it during removal
    // would take "precious" and "own" along.
    fs::create_symlink(root, share.folder() / "link");
    // A link in the way is no file of the share: the name goes to a new file.
    fs::create_symlink(root / "precious", share.folder() / "victim");
    auto path = share.store("victim", {'v'});
    ASSERT_TRUE(path);
    // "victim" is taken by the link, so the bytes go to "victim-2" and "precious" is not written
    // through.
    EXPECT_EQ(fs::path(*path).filename(), "victim-2");
  }
  EXPECT_EQ(read(root / "precious"), "keep");
  EXPECT_TRUE(fs::exists(root / "tmp" / "own"));
}

}  // namespace
}  // namespace vyr
