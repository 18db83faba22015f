/*
 * Computes the bar's frame from the current screen width, empty while hidden, and plays a tap by
 * scrolling views to the top before telling observers.
 */
#include "backends/sim/SimStatusBar.h"

namespace vyr::sim {

platform::Rect SimStatusBar::frame() const {
  if (isHidden()) return {};
  return {0, 0, screen_().width, height};
}

void SimStatusBar::tap(const std::vector<platform::ScrollView*>& scrollViews) {
  for (auto* scroll : scrollViews)
    if (scroll->scrollsToTop()) scroll->setContentOffset({0, 0});
  for (const auto& observer : observers()) observer->statusBarTapped();
}

}  // namespace vyr::sim
