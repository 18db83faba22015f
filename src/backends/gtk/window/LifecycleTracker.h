#pragma once
// Turns the window's focus, iconify and close events into the application's life-cycle
// events, in the order a phone system gives them: resign before background, foreground
// before active, and will-terminate once. Window managers send focus and iconify changes in
// either order; the tracker fills in the step that the other order skipped.
#include "platform/Application.h"

namespace vyr::gtk {

class LifecycleTracker {
 public:
  explicit LifecycleTracker(platform::ApplicationDelegate& delegate) : delegate_(delegate) {}

  void focusChanged(bool focused);
  void iconifiedChanged(bool iconified);
  // Window closed, signal received or loop ended; only the first one counts.
  void terminate();

  bool active() const { return active_; }
  bool inBackground() const { return background_; }
  bool terminated() const { return terminated_; }

 private:
  platform::ApplicationDelegate& delegate_;
  bool focused_ = false;
  bool active_ = false;
  bool background_ = false;
  bool terminated_ = false;
};

}  // namespace vyr::gtk
