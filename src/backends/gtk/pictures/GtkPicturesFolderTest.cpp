/*
 * Checks the folder lookup and the numbering of added pictures with real files under the root of a
 * DesktopApps object. One test adds a JPEG and a PNG beside an earlier picture; the other writes a
 * user-dirs entry and looks the folder up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "backends/gtk/pictures/GtkPicturesFolder.h"
#include "backends/gtk/testing/DesktopAppsTestSupport.h"

namespace vyr::gtk {
namespace {

namespace fs = std::filesystem;
using testing::DesktopApps;

TEST(GtkPicturesFolderTest, PicturesGoToTheUsersPicturesFolderUnderNewNames) {
  DesktopApps apps({});
  // Without a user-dirs entry the album is ~/Pictures.
  EXPECT_EQ(picturesFolder(), apps.root() / "home" / "Pictures");
  const Bytes png{0x89, 'P', 'N', 'G', 1}, jpeg{0xFF, 0xD8, 0xFF, 2};
  auto folder = apps.root() / "home" / "Pictures";
  fs::create_directories(folder);
  std::ofstream(folder / "IMG_0001.JPG") << "earlier";
  // Number 1 is taken by a file of the same kind, so the rename fails with EEXIST and 2 is used.
  auto first = addPicture(folder, jpeg);
  // Numbers 1 and 2 belong to JPG files, so the PNG gets 3 although IMG_0001.PNG is free.
  auto second = addPicture(folder, png);
  ASSERT_TRUE(first && second) << first.error() << second.error();
  EXPECT_EQ(first->filename(), "IMG_0002.JPG");
  EXPECT_EQ(second->filename(), "IMG_0003.PNG");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.PNG"})) << "no temporary file is left";
  std::ifstream earlier(folder / "IMG_0001.JPG");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
}

TEST(GtkPicturesFolderTest, TheUsersPicturesFolderComesFromTheirUserDirs) {
  DesktopApps apps({});
  // The expected path below has $HOME replaced by the home folder under the root.
  std::ofstream(apps.root() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(picturesFolder(), apps.root() / "home" / "Bilder");
}

}  // namespace
}  // namespace vyr::gtk
