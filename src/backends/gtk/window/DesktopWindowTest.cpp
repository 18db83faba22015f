/*
 * Checks the order in which an opening size is chosen, and that a size saved through one defaults
 * object is read back by another on the same file.
 */
#include "backends/gtk/window/DesktopWindow.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace vyr::gtk {
namespace {

namespace fs = std::filesystem;

TEST(OpeningSize, AnAskedSizeWinsThenTheSavedOneThenTheConfiguredOne) {
  fs::path file = fs::temp_directory_path() / ("veyra-window-size-" + std::to_string(::getpid()) + ".plist");
  platform::UserDefaults defaults(file);
  const WindowSize configured{390, 844, false};
  EXPECT_EQ(openingSize(defaults, configured, false), configured) << "nothing saved yet";

  saveWindowSize(defaults, {640, 480, true});
  // A second object on the same file plays the next launch, so the save must have reached the
  // disk.
  platform::UserDefaults relaunched(file);
  EXPECT_EQ(openingSize(relaunched, configured, false), (WindowSize{640, 480, true}));
  EXPECT_EQ(openingSize(relaunched, {250, 350, false}, true), (WindowSize{250, 350, false}));

  // A saved size no window can have is ignored.
  relaunched.setObject("VeyraWindowWidth", Value(0LL));
  // The height of 480 is still stored, yet the whole configured size comes back, not a mix.
  EXPECT_EQ(openingSize(relaunched, configured, false), configured);
  relaunched.setObject("VeyraWindowWidth", Value("wide"));
  EXPECT_EQ(openingSize(relaunched, configured, false), configured);
  fs::remove(file);
}

}  // namespace
}  // namespace vyr::gtk
