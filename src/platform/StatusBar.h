#pragma once
// The strip across the top of a phone's screen (time, signal, battery). It is hidden and styled
// either for the whole app at once, or by the answers of the screen it shows over (the
// container), asked again when the container says they changed. A desktop has no bar: its frame
// stays empty while what the app sets is kept and reported as on a phone. Main thread only.
#include <memory>
#include <vector>

#include "platform/Geometry.h"

namespace vyr::platform {

// Styles, as the platform numbers them.
enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };

// The answers the container gives when the bar follows the screen it shows over.
class StatusBarAppearance {
 public:
  virtual ~StatusBarAppearance() = default;
  virtual bool prefersStatusBarHidden() const = 0;
  virtual StatusBarStyle preferredStatusBarStyle() const = 0;
};

// Told on the main thread.
class StatusBarObserver {
 public:
  virtual ~StatusBarObserver() = default;
  // The bar was hidden or shown, by whoever did it.
  virtual void statusBarHiddenChanged(bool hidden) = 0;
  // The user tapped the bar. Scroll views that scroll to the top on a tap have done so already.
  virtual void statusBarTapped() = 0;
};

class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // In screen coordinates; zero-sized while the bar is hidden, and where there is none.
  virtual Rect frame() const = 0;
  virtual bool isHidden() const = 0;
  virtual StatusBarStyle style() const = 0;
  // For the whole app.
  virtual void setHidden(bool hidden) = 0;
  virtual void setStyle(StatusBarStyle style) = 0;
  // The container whose answers the bar follows; `setNeedsAppearanceUpdate` asks them again.
  virtual void setAppearance(std::weak_ptr<const StatusBarAppearance> container) = 0;
  virtual void setNeedsAppearanceUpdate() = 0;
  // Held weakly: an observer that goes away hears nothing more.
  virtual void addObserver(std::weak_ptr<StatusBarObserver> observer) = 0;
};

// What every platform's bar does alike: it keeps its state, follows the container's answers and
// tells its observers of changes. A platform with a bar adds its frame and its taps.
class KeptStatusBar : public StatusBar {
 public:
  Rect frame() const override { return {}; }
  bool isHidden() const override { return hidden_; }
  StatusBarStyle style() const override { return style_; }
  void setHidden(bool hidden) override;
  void setStyle(StatusBarStyle style) override { style_ = style; }
  void setAppearance(std::weak_ptr<const StatusBarAppearance> container) override { appearance_ = std::move(container); }
  void setNeedsAppearanceUpdate() override;
  void addObserver(std::weak_ptr<StatusBarObserver> observer) override;

 protected:
  // The observers still there.
  std::vector<std::shared_ptr<StatusBarObserver>> observers() const;

 private:
  bool hidden_ = false;
  StatusBarStyle style_ = StatusBarStyle::Default;
  std::weak_ptr<const StatusBarAppearance> appearance_;
  std::vector<std::weak_ptr<StatusBarObserver>> observers_;
};

}  // namespace vyr::platform
