#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/SqliteTestDatabase.h"

namespace vyr::platform {
namespace {

namespace fs = std::filesystem;
using vyr::testing::SqliteTestDatabase;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vyr-files-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  FileSystem& files = localFileSystem();
};

// A database whose latest rows sit in its -wal while a writer keeps it open: the copy holds
// them, as one file, and the source is left as it was.
TEST_F(FileSystemTest, ADatabaseCopyHoldsWhatItsWalHoldsWhileTheWriterHasItOpen) {
  SqliteTestDatabase live(dir / "live.db");
  live.set("counter", "7");
  ASSERT_TRUE(fs::exists(dir / "live.db-wal"));
  auto walBefore = fs::file_size(dir / "live.db-wal");
  ASSERT_TRUE(files.copyDatabase(dir / "live.db", dir / "copy.db"));
  EXPECT_FALSE(fs::exists(dir / "copy.db-wal"));
  EXPECT_FALSE(fs::exists(dir / "copy.db-journal"));
  EXPECT_EQ(SqliteTestDatabase::read(dir / "copy.db", "counter"), "7");
  EXPECT_EQ(fs::file_size(dir / "live.db-wal"), walBefore);
  // A plain copy of the main file alone lacks the row.
  ASSERT_TRUE(files.copyFile(dir / "live.db", dir / "plain.db"));
  EXPECT_EQ(SqliteTestDatabase::read(dir / "plain.db", "counter"), std::nullopt);
}

// A closed database is copied as its file, and nothing of the copy's is left beside the source.
TEST_F(FileSystemTest, AClosedDatabaseIsCopiedWithoutTouchingTheSource) {
  SqliteTestDatabase::write(dir / "closed.db", "k", "v");
  ASSERT_FALSE(fs::exists(dir / "closed.db-wal"));
  ASSERT_TRUE(files.copyDatabase(dir / "closed.db", dir / "copy.db"));
  EXPECT_EQ(SqliteTestDatabase::read(dir / "copy.db", "k"), "v");
  EXPECT_FALSE(fs::exists(dir / "closed.db-wal"));
  EXPECT_FALSE(fs::exists(dir / "closed.db-shm"));
}

TEST_F(FileSystemTest, CopiesAndNewFilesNeverReplaceWhatIsThere) {
  std::ofstream(dir / "a") << "new";
  std::ofstream(dir / "b") << "old";
  EXPECT_FALSE(files.copyFile(dir / "a", dir / "b"));
  EXPECT_FALSE(files.copyDatabase(dir / "a", dir / "b"));
  EXPECT_FALSE(files.writeFile(dir / "b", "x"));
  std::ifstream in(dir / "b");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "old");
  EXPECT_FALSE(files.copyDatabase(dir / "missing.db", dir / "c"));
  EXPECT_FALSE(fs::exists(dir / "c"));
}

TEST_F(FileSystemTest, StepsReportThePathAndTheReason) {
  auto moved = files.rename(dir / "missing", dir / "there");
  ASSERT_FALSE(moved);
  EXPECT_NE(moved.error().find((dir / "missing").string()), std::string::npos) << moved.error();
  EXPECT_NE(moved.error().find("No such file or directory"), std::string::npos) << moved.error();
  EXPECT_TRUE(files.remove(dir / "missing"));
  ASSERT_TRUE(files.createDirectories(dir / "x" / "y"));
  std::ofstream(dir / "x" / "y" / "f") << "1";
  std::ofstream(dir / "x" / "g") << "1";
  EXPECT_EQ(files.filesBelow(dir / "x"), (std::vector<fs::path>{"g", fs::path("y") / "f"}));
  auto when = FileTime::clock::now() - std::chrono::hours(50);
  ASSERT_TRUE(files.setModificationTime(dir / "x" / "g", when));
  EXPECT_EQ(files.modificationTime(dir / "x" / "g"), when);
  EXPECT_EQ(files.modificationTime(dir / "nothing"), std::nullopt);
}

}  // namespace
}  // namespace vyr::platform
