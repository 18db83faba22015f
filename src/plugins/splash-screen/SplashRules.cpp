/*
 * Turns plain facts about device, orientation and picture into a launch image name and a frame,
 * without keeping any state. The device flags come first, since both the naming and the layout
 * branch on them. The screen and view sizes given to the layout must already be those of the
 * current orientation.
 */
#include "plugins/splash-screen/SplashRules.h"

#include <algorithm>
#include <filesystem>
#include <numbers>
#include <utility>

#include "platform/Screens.h"

namespace vyr {
namespace {

bool isLandscape(int orientation) {
  return orientation == platform::kInterfaceOrientationLandscapeRight || orientation == platform::kInterfaceOrientationLandscapeLeft;
}

}  // namespace

SplashDeviceInfo splashDeviceInfo(platform::InterfaceIdiom idiom, platform::Rect screenBounds) {
  SplashDeviceInfo info;
  info.phone = idiom == platform::InterfaceIdiom::Phone;
  info.tablet = idiom == platform::InterfaceIdiom::Pad;
  // The longer side decides, so a turned phone is classed the same: 568 by 320 still sets tall568.
  int longer = static_cast<int>(std::max(screenBounds.width, screenBounds.height));
  info.tall568 = info.phone && longer == 568;
  info.tall667 = info.phone && longer == 667;
  info.tall736 = info.phone && longer == 736;
  return info;
}

std::string launchImageName(const std::string* launchImageFile, int orientation, int supportedMask,
                            const SplashDeviceInfo& device) {
  std::string name = launchImageFile ? std::filesystem::path(*launchImageFile).replace_extension().string() : "Default";
  // Bits 1 and 2 stand for portrait, 3 and 4 for landscape; a mask of 0 ends in the portrait
  // choice.
  bool portrait = supportedMask & ((1 << 1) | (1 << 2));
  bool landscape = supportedMask & ((1 << 3) | (1 << 4));
  // With both kinds supported the current orientation decides; with one, the supported kind.
  bool landscapeImage = portrait && landscape ? isLandscape(orientation) : landscape;
  if (device.tall568) return name + "-568h";
  if (device.tall667) return name + "-667h";
  if (device.tall736) return name + (landscapeImage ? "-Landscape" : "") + "-736h";
  if (device.tablet) return name + (landscapeImage ? "-Landscape" : "-Portrait");
  return name;
}

SplashLayout splashLayout(media::Size image, media::Size screen, media::Size view, int orientation,
                          const SplashDeviceInfo& device, double statusBarHeight, bool before7) {
  SplashLayout layout;
  platform::Rect& rect = layout.frame;
  rect.width = image.width;
  rect.height = image.height;
  // Swapped before the comparison below, so a 320 by 568 picture matches a 568 by 320 screen.
  if (isLandscape(orientation) && !device.tablet) {
    layout.rotation = std::numbers::pi / 2;
    std::swap(rect.width, rect.height);
  }
  if (rect.width == screen.width && rect.height == screen.height) {
    if (before7) rect.y -= statusBarHeight;
  } else if (rect.width > 0) {
    // The larger of the two ratios wins, so no edge stays bare: a 100 by 100 picture in a 320 by
    // 568 view grows 5.68 times to 568 by 568.
    double scale = view.width / view.height > rect.width / rect.height ? view.width / rect.width : view.height / rect.height;
    rect.width *= scale;
    rect.height *= scale;
  }
  return layout;
}

}  // namespace vyr
