#pragma once
// The splash screen's rules that need no screen: which device this is, which launch image
// fits it, and how the image is laid out to fill the container's view.
#include <string>

#include "media/Picture.h"
#include "platform/Device.h"
#include "platform/Geometry.h"

namespace vyr {

struct SplashDeviceInfo {
  bool phone = false;
  bool tablet = false;
  bool tall568 = false;
  bool tall667 = false;
  bool tall736 = false;
};

SplashDeviceInfo splashDeviceInfo(platform::InterfaceIdiom idiom, platform::Rect screenBounds);

// The launch image's name (no extension) for the base name from the information list (none:
// "Default"), the interface orientation (1 to 4) and the supported orientations as a bit mask
// (1 << orientation for each).
std::string launchImageName(const std::string* launchImageFile, int orientation, int supportedMask,
                            const SplashDeviceInfo& device);

struct SplashLayout {
  platform::Rect frame;
  double rotation = 0;  // radians
};

// The image's frame and turn in the view: the image covers the whole view, keeping its
// proportions, from the view's origin; an image exactly the screen's size stays as it is
// (moved up by the status bar's height on systems before 7.0).
SplashLayout splashLayout(media::Size image, media::Size screen, media::Size view, int orientation,
                          const SplashDeviceInfo& device, double statusBarHeight, bool before7);

}  // namespace vyr
