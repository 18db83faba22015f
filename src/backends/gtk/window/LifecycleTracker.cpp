/*
 * Each window event is compared with the flags kept from earlier ones, and the delegate is called
 * only for a real change, after the flag is set, so a delegate that asks the tracker sees the new
 * state.
 */
#include "backends/gtk/window/LifecycleTracker.h"

namespace vyr::gtk {

void LifecycleTracker::focusChanged(bool focused) {
  if (terminated_) return;
  focused_ = focused;
  if (focused && !active_) {
    // Focus can come back before the window manager reports the window restored.
    if (background_) {
      background_ = false;
      delegate_.willEnterForeground();
    }
    active_ = true;
    delegate_.didBecomeActive();
  } else if (!focused && active_) {
    active_ = false;
    delegate_.willResignActive();
  }
}

void LifecycleTracker::iconifiedChanged(bool iconified) {
  if (terminated_ || iconified == background_) return;
  if (iconified) {
    if (active_) {
      active_ = false;
      delegate_.willResignActive();
    }
    background_ = true;
    delegate_.didEnterBackground();
  } else {
    background_ = false;
    delegate_.willEnterForeground();
    // focused_ is still true when the window was iconified without a blur; no further focus event
    // need come, so the app becomes active here.
    if (focused_ && !active_) {
      active_ = true;
      delegate_.didBecomeActive();
    }
  }
}

void LifecycleTracker::terminate() {
  if (terminated_) return;
  terminated_ = true;
  delegate_.willTerminate();
}

}  // namespace vyr::gtk
