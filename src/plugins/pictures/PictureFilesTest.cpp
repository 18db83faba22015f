/*
 * Checks the naming and writing of picture files on a simulated platform, whose temporary folder
 * the tests fill themselves. SetUp installs a platform for each test, and the exact names expected
 * rely on its folder holding no pictures at the start.
 */
#include "plugins/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include "backends/sim/SimPlatform.h"
#include "plugins/testing/PictureServiceTestSupport.h"

namespace vyr {
namespace {

class PictureFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { sim = sim::SimPlatform::install(); }
  std::filesystem::path tmp() const { return sim->homeFolders().tmp(); }
  std::shared_ptr<sim::SimPlatform> sim;
};

TEST_F(PictureFilesTest, NamesCountFromOneAndTakeTheFirstFreeNumber) {
  EXPECT_EQ(tempFilePath("jpg"), (tmp() / "vyr_photo_001.jpg").string());
  // Names are taken by creating the files, since asking for a name reserves nothing.
  testing::writeBytes(tmp() / "vyr_photo_001.jpg", "x");
  testing::writeBytes(tmp() / "vyr_photo_002.jpg", "x");
  EXPECT_EQ(tempFilePath("jpg"), (tmp() / "vyr_photo_003.jpg").string());
  // The extension is part of the name: the PNG sequence has its own free numbers.
  EXPECT_EQ(tempFilePath("png"), (tmp() / "vyr_photo_001.png").string());
  // A folder takes a name too.
  std::filesystem::create_directory(tmp() / "vyr_photo_003.jpg");
  EXPECT_EQ(tempFilePath("jpg"), (tmp() / "vyr_photo_004.jpg").string());
}

TEST_F(PictureFilesTest, TheThousandthNameHasFourDigits) {
  // The format pads to three digits but cuts nothing, so 999 taken names lead on to 1000.
  for (int n = 1; n <= 999; ++n) testing::writeBytes(tmp() / format("vyr_photo_%03d.jpg", {n}), "");
  EXPECT_EQ(tempFilePath("jpg"), (tmp() / "vyr_photo_1000.jpg").string());
}

TEST_F(PictureFilesTest, WritesWholeFilesAndNamesTheOneThatFailed) {
  std::string path = tempFilePath("jpg");
  Bytes bytes{1, 2, 3, 4, 5};
  auto written = writeAtomically(path, bytes);
  EXPECT_TRUE(written) << written.error();
  EXPECT_EQ(testing::readBytes(path), bytes);
  // Only the file itself is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp()), std::filesystem::directory_iterator()), 1);

  // The folder "missing" does not exist, so opening the sibling fails before anything is written,
  // and the error must still tell which picture was meant.
  auto failed = writeAtomically((tmp() / "missing" / "vyr_photo_001.jpg").string(), bytes);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("vyr_photo_001.jpg"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace vyr
