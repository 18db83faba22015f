#pragma once
// The launch cover of the simulated platform: what it shows, as state a test reads.
#include <functional>
#include <memory>
#include <optional>

#include "platform/LaunchCover.h"

namespace vyr::sim {

class SimView;

class SimLaunchCover : public platform::LaunchCover {
 public:
  SimLaunchCover(std::weak_ptr<SimView> view, std::function<void()> boundsChanged)
      : view_(std::move(view)), boundsChanged_(std::move(boundsChanged)) {}
  void setPicture(platform::Image image, platform::Rect frame, double turn) override;
  void showSpinner(platform::ActivityIndicatorStyle style, platform::Point center) override;
  void setAlpha(double value, double seconds) override;
  void remove() override;

  // The covered view's bounds changed (the device turned).
  void viewResized() const;
  bool covers(const SimView& view) const;

  platform::Image picture;
  platform::Rect pictureFrame;
  double rotation = 0;
  std::optional<platform::ActivityIndicatorStyle> spinnerStyle;
  platform::Point spinnerCenter;
  double alpha = 1;
  // How long the last change of alpha took to happen.
  double alphaSeconds = 0;
  bool onScreen = true;
  int removals = 0;

 private:
  std::weak_ptr<SimView> view_;
  std::function<void()> boundsChanged_;
};

}  // namespace vyr::sim
