/*
 * An app-wide hide and the container's answers both pass through setHidden, which drops repeats
 * and then tells the observers still alive.
 */
#include "platform/StatusBar.h"

#include <algorithm>

#include "platform/ThreadChecks.h"

namespace vyr::platform {

void KeptStatusBar::setHidden(bool hidden) {
  assertMainThread();
  if (hidden == hidden_) return;
  hidden_ = hidden;
  // The returned list holds its own strong references, so an observer may register another during
  // these calls.
  for (const auto& observer : observers()) observer->statusBarHiddenChanged(hidden);
}

void KeptStatusBar::setNeedsAppearanceUpdate() {
  auto container = appearance_.lock();
  if (!container) return;
  // Stored first, so observers told by setHidden already read the new style.
  style_ = container->preferredStatusBarStyle();
  setHidden(container->prefersStatusBarHidden());
}

void KeptStatusBar::addObserver(std::weak_ptr<StatusBarObserver> observer) {
  std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
  observers_.push_back(std::move(observer));
}

std::vector<std::shared_ptr<StatusBarObserver>> KeptStatusBar::observers() const {
  std::vector<std::shared_ptr<StatusBarObserver>> alive;
  for (const auto& weak : observers_)
    if (auto observer = weak.lock()) alive.push_back(observer);
  return alive;
}

}  // namespace vyr::platform
