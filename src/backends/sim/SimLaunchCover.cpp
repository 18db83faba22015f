/*
 * Keeps the launch cover's latest picture, spinner and alpha as plain values, with no animation
 * run.
 */
#include "backends/sim/SimLaunchCover.h"

#include "backends/sim/SimViews.h"

namespace vyr::sim {

void SimLaunchCover::setPicture(platform::Image image, platform::Rect frame, double turn) {
  picture = std::move(image);
  pictureFrame = frame;
  rotation = turn;
}

void SimLaunchCover::showSpinner(platform::ActivityIndicatorStyle style, platform::Point center) {
  spinnerStyle = style;
  spinnerCenter = center;
}

void SimLaunchCover::setAlpha(double value, double seconds) {
  alpha = value;
  alphaSeconds = seconds;
}

void SimLaunchCover::remove() {
  ++removals;
  onScreen = false;
}

// After remove() the resize callback stays silent.
void SimLaunchCover::viewResized() const {
  if (onScreen && boundsChanged_) boundsChanged_();
}

// If the covered view has been destroyed the lock gives null, which equals no view's address, so
// the answer is false.
bool SimLaunchCover::covers(const SimView& view) const {
  auto covered = view_.lock();
  return onScreen && covered.get() == &view;
}

}  // namespace vyr::sim
