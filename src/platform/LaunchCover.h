#pragma once
// The cover the app puts over its container's view while its web content starts: a picture
// laid out by the host, an optional spinner, and no input reaching the view underneath.
#include <optional>

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace vyr::platform {

// Spinner styles, as the platform numbers them.
enum class ActivityIndicatorStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class LaunchCover {
 public:
  virtual ~LaunchCover() = default;
  // The picture (nullptr: none), its frame in the covered view's coordinates and its turn in
  // radians about the frame's centre.
  virtual void setPicture(Image picture, Rect frame, double rotation) = 0;
  // A spinning spinner of that style centred at the point; it stays centred as the view resizes.
  virtual void showSpinner(ActivityIndicatorStyle style, Point center) = 0;
  // The opacity of the picture and the spinner, reached over `seconds` (0: at once).
  virtual void setAlpha(double alpha, double seconds) = 0;
  // Takes the cover off the screen; the view takes input again. Further calls do nothing.
  virtual void remove() = 0;
};

}  // namespace vyr::platform
