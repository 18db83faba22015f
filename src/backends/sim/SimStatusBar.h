#pragma once
// The simulated phone's status bar: across the top of the screen, `height` high while shown.
// Tests tap it as the user would.
#include <functional>
#include <vector>

#include "platform/StatusBar.h"
#include "platform/WebView.h"

namespace vyr::sim {

class SimStatusBar : public platform::KeptStatusBar {
 public:
  // `screen` gives the screen's bounds as the device holds it now.
  explicit SimStatusBar(std::function<platform::Rect()> screen) : screen_(std::move(screen)) {}
  platform::Rect frame() const override;
  // The user taps the bar: each of the scroll views that scroll to the top on a tap does so,
  // then the observers hear of the tap.
  void tap(const std::vector<platform::ScrollView*>& scrollViews);

  double height = 20;

 private:
  std::function<platform::Rect()> screen_;
};

}  // namespace vyr::sim
