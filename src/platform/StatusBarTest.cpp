/*
 * Runs a kept bar against a recording observer and a container whose answers the test sets, to
 * show that repeats stay silent, that the container's answers reach the same observers, and that
 * neither is kept alive by the bar.
 */
#include "platform/StatusBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyr::platform {
namespace {

struct Recorder : StatusBarObserver {
  void statusBarHiddenChanged(bool hidden) override { heard.push_back(hidden ? "hidden" : "shown"); }
  void statusBarTapped() override { heard.push_back("tap"); }
  std::vector<std::string> heard;
};

struct Answers : StatusBarAppearance {
  bool prefersStatusBarHidden() const override { return hide; }
  StatusBarStyle preferredStatusBarStyle() const override { return style; }
  bool hide = false;
  StatusBarStyle style = StatusBarStyle::Default;
};

TEST(KeptStatusBarTest, ObserversHearEachChangeOnceWhoeverMakesIt) {
  KeptStatusBar bar;
  auto recorder = std::make_shared<Recorder>();
  auto container = std::make_shared<Answers>();
  bar.addObserver(recorder);
  bar.setAppearance(container);

  bar.setHidden(true);
  bar.setHidden(true);
  container->hide = false;
  container->style = StatusBarStyle::BlackOpaque;
  bar.setNeedsAppearanceUpdate();
  // Three requests give two entries: the second hide changes nothing, and the container's false
  // shows the hidden bar again.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"hidden", "shown"}));
  EXPECT_EQ(bar.style(), StatusBarStyle::BlackOpaque);
  EXPECT_EQ(bar.frame(), Rect{}) << "a kept bar has no area";

  // These are the last strong references, so the bar's weak ones can no longer be locked.
  recorder.reset();
  container.reset();
  bar.setNeedsAppearanceUpdate();  // a container that is gone is not asked
  bar.setHidden(true);             // nor an observer that is gone told
  // The state changes even with nobody left to tell.
  EXPECT_TRUE(bar.isHidden());
  EXPECT_EQ(bar.style(), StatusBarStyle::BlackOpaque);
}

}  // namespace
}  // namespace vyr::platform
