#pragma once
// Plain views and windows of the GTK platform. A view is a GtkOverlay: its first subview
// fills it, later ones lie on top at their frames, and "send to back" makes a subview the one
// underneath.
#include <functional>
#include <memory>
#include <vector>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "platform/Application.h"
#include "platform/WebView.h"

namespace vyr::gtk {

class GtkPlainView;

// What every view of this platform is: a widget that a parent view can hold, with the place
// the host gave it there.
class WidgetHolder {
 public:
  explicit WidgetHolder(platform::Rect frame) : frame_(frame) {}
  virtual ~WidgetHolder() = default;
  virtual GtkWidget* widget() const = 0;

  platform::Rect frame() const { return frame_; }
  bool hidden() const { return hidden_; }
  int mask() const { return mask_; }

 protected:
  // Each lays the widget out again in its superview.
  void place(platform::Rect frame);
  void hide(bool hidden);
  void follow(int mask);
  void leaveSuperview();

 private:
  friend class GtkPlainView;
  void relayout();
  platform::Rect frame_;
  bool hidden_ = false;
  int mask_ = 0;
  GtkPlainView* superview_ = nullptr;
};

class GtkPlainView : public platform::View, public WidgetHolder {
 public:
  explicit GtkPlainView(platform::Rect frame);
  ~GtkPlainView() override;
  platform::Rect bounds() const override { return {0, 0, frame().width, frame().height}; }
  platform::Rect frame() const override { return WidgetHolder::frame(); }
  void setFrame(platform::Rect frame) override { place(frame); }
  void setHidden(bool hidden) override { hide(hidden); }
  bool isHidden() const override { return hidden(); }
  void addSubview(std::shared_ptr<platform::View> view) override;
  void removeFromSuperview() override { leaveSuperview(); }
  // GTK lays the subviews out with the overlay.
  void setAutoresizesSubviews(bool) override {}
  void sendSubviewToBack(const platform::View* view) override;
  std::vector<std::shared_ptr<platform::View>> subviews() const override { return subviews_; }
  void setAutoresizingMask(int mask) override { follow(mask); }
  void setBackgroundColor(platform::Color color) override;
  GtkWidget* widget() const override { return overlay_.get(); }

 private:
  friend class WidgetHolder;
  // The widget at its place: the one underneath fills the overlay; one on top lies at its frame's
  // origin, its flexible sides filling the rest, out of sight while hidden or without area.
  void layout(WidgetHolder& child);
  void removeSubview(WidgetHolder& child);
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
