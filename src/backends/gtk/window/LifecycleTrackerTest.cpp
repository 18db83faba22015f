/*
 * Feeds scripted window events to a tracker and compares the delegate calls, written down as
 * words, with the expected sequence. play() builds a new delegate and tracker for each script, so
 * no state carries over from one expectation to the next.
 */
#include "backends/gtk/window/LifecycleTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyr::gtk {
namespace {

class RecordingDelegate : public platform::ApplicationDelegate {
 public:
  bool didFinishLaunching() override { return true; }
  bool openUrl(const std::optional<Url>&) override { return false; }
  void didReceiveLocalNotification(const std::any&) override {}
  void didRegisterForRemoteNotifications(const Bytes&) override {}
  void didFailToRegisterForRemoteNotifications(const std::any&) override {}
  int supportedInterfaceOrientationsForWindow() override { return 30; }
  void didReceiveMemoryWarning() override {}
  void willResignActive() override { events.push_back("resign"); }
  void didEnterBackground() override { events.push_back("background"); }
  void willEnterForeground() override { events.push_back("foreground"); }
  void didBecomeActive() override { events.push_back("active"); }
  void willTerminate() override { events.push_back("terminate"); }
  std::vector<std::string> events;
};


// The tracker starts unfocused and inactive, so a script needs "focus" before it can give a
// resign. A word that matches no branch does nothing.
std::vector<std::string> play(std::initializer_list<const char*> steps) {
  RecordingDelegate delegate;
  LifecycleTracker tracker(delegate);
  for (std::string s : steps) {
    if (s == "focus") tracker.focusChanged(true);
    else if (s == "blur") tracker.focusChanged(false);
    else if (s == "iconify") tracker.iconifiedChanged(true);
    else if (s == "restore") tracker.iconifiedChanged(false);
    else if (s == "close") tracker.terminate();
  }
  return delegate.events;
}

using Events = std::vector<std::string>;

TEST(LifecycleTracker, WindowEventsGiveThePhoneOrderWhateverOrderTheyCameIn) {
  EXPECT_EQ(play({"focus", "blur", "focus"}), (Events{"active", "resign", "active"}));
  // The blur has already resigned the app, so iconify adds only the background step; restore comes
  // without focus, so active waits for the last step.
  EXPECT_EQ(play({"focus", "blur", "iconify", "restore", "focus"}),
            (Events{"active", "resign", "background", "foreground", "active"}));
  // Iconified while still focused, restored after the focus came back.
  EXPECT_EQ(play({"focus", "iconify", "blur", "focus", "restore"}),
            (Events{"active", "resign", "background", "foreground", "active"}));
  // Restored while focused: active follows at once.
  EXPECT_EQ(play({"focus", "iconify", "restore"}), (Events{"active", "resign", "background", "foreground", "active"}));
  // The second focus and the second iconify change no flag and give no event. The resign comes
  // from the first iconify, as no blur came before it.
  EXPECT_EQ(play({"focus", "focus", "iconify", "iconify"}), (Events{"active", "resign", "background"}));
}

TEST(LifecycleTracker, TerminationIsDeliveredOnceAndEndsTheStory) {
  // Without the terminated flag the blur would give a resign and the iconify a background. Closing
  // an active app does not resign it first: terminate follows active directly.
  EXPECT_EQ(play({"focus", "close", "blur", "close", "iconify"}), (Events{"active", "terminate"}));
}

}  // namespace
}  // namespace vyr::gtk
