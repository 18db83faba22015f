#pragma once
// Plain views and windows of the GTK platform. A view is a GtkOverlay: its first subview
// fills it, later ones lie on top, and "send to back" makes a subview the one underneath.
#include <functional>
#include <memory>
#include <vector>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "platform/Application.h"
#include "platform/WebView.h"

namespace vyr::gtk {

class LifecycleTracker;

// What every view of this platform is: a widget that a parent view can hold.
class WidgetHolder {
 public:
  virtual ~WidgetHolder() = default;
  virtual GtkWidget* widget() const = 0;
};

class GtkPlainView : public platform::View, public WidgetHolder {
 public:
  explicit GtkPlainView(platform::Rect frame);
  ~GtkPlainView() override;
  platform::Rect bounds() const override { return {0, 0, frame_.width, frame_.height}; }
  void addSubview(std::shared_ptr<platform::View> view) override;
  void sendSubviewToBack(const platform::View* view) override;
  std::vector<std::shared_ptr<platform::View>> subviews() const override { return subviews_; }
  void setAutoresizingMask(int mask) override;
  void setBackgroundColor(platform::Color color) override;
  GtkWidget* widget() const override { return overlay_.get(); }

 private:
  platform::Rect frame_;
  Ref<GtkWidget> overlay_;
  GtkWidget* base_ = nullptr;
  std::vector<std::shared_ptr<platform::View>> subviews_;
};

class GtkAppWindow : public platform::Window {
 public:
  GtkAppWindow(platform::Rect frame, std::function<void(GtkWidget*)> onShown);
  ~GtkAppWindow() override;
  platform::Rect bounds() const override { return frame_; }
  void setAutoresizesSubviews(bool) override {}
  void setRootView(std::shared_ptr<platform::View> view, std::function<void()> viewDidLoad) override;
  void makeKeyAndVisible() override;
  GtkWidget* widget() const { return window_.get(); }

 private:
  platform::Rect frame_;
  Ref<GtkWidget> window_;
  std::shared_ptr<platform::View> root_;
  std::function<void()> viewDidLoad_;
  std::function<void(GtkWidget*)> onShown_;
  bool loaded_ = false;
};

}  // namespace vyr::gtk
