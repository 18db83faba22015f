#include "backends/gtk/window/GtkViews.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace vyr::gtk {
namespace {

WidgetHolder* holderOf(const platform::View* view) {
  return const_cast<WidgetHolder*>(dynamic_cast<const WidgetHolder*>(view));
}

GtkWidget* widgetOf(const platform::View* view) {
  auto* holder = holderOf(view);
  return holder ? holder->widget() : nullptr;
}

}  // namespace

void WidgetHolder::place(platform::Rect frame) {
  frame_ = frame;
  relayout();
}

void WidgetHolder::hide(bool hidden) {
  hidden_ = hidden;
  relayout();
}

void WidgetHolder::follow(int mask) {
  mask_ = mask;
  GtkWidget* w = widget();
  bool flexible = (mask & platform::kAutoresizingFlexibleWidthHeight) == platform::kAutoresizingFlexibleWidthHeight;
  gtk_widget_set_hexpand(w, flexible);
  // A view that follows its container's size keeps no minimum of its own.
  if (flexible) gtk_widget_set_size_request(w, -1, -1);
  gtk_widget_set_vexpand(w, flexible);
  relayout();
}

void WidgetHolder::relayout() {
  if (superview_) superview_->layout(*this);
}

void WidgetHolder::leaveSuperview() {
  if (superview_) superview_->removeSubview(*this);
}

GtkPlainView::GtkPlainView(platform::Rect frame) : WidgetHolder(frame), overlay_(Ref<GtkWidget>::adopt(gtk_overlay_new())) {
  gtk_widget_set_size_request(widget(), static_cast<int>(frame.width), static_cast<int>(frame.height));
}

GtkPlainView::~GtkPlainView() {
  for (const auto& view : subviews_)
    if (auto* holder = holderOf(view.get()); holder && holder->superview_ == this) holder->superview_ = nullptr;
  if (GtkWidget* parent = gtk_widget_get_parent(widget())) gtk_container_remove(GTK_CONTAINER(parent), widget());
}

void GtkPlainView::addSubview(std::shared_ptr<platform::View> view) {
  WidgetHolder* holder = holderOf(view.get());
  if (holder) holder->leaveSuperview();
  subviews_.push_back(std::move(view));
  if (!holder) return;
  holder->superview_ = this;
  GtkWidget* child = holder->widget();
  if (!base_) {
    base_ = child;
    gtk_container_add(GTK_CONTAINER(widget()), child);
  } else {
    gtk_overlay_add_overlay(GTK_OVERLAY(widget()), child);
  }
  gtk_widget_show(child);
  layout(*holder);
}

void GtkPlainView::layout(WidgetHolder& child) {
  GtkWidget* w = child.widget();
  platform::Rect f = child.frame();
  gtk_widget_set_margin_start(w, static_cast<int>(f.x));
  gtk_widget_set_margin_top(w, static_cast<int>(f.y));
  bool onTop = w != base_;
  bool flexibleWidth = child.mask() & platform::kAutoresizingFlexibleWidth;
  bool flexibleHeight = child.mask() & platform::kAutoresizingFlexibleHeight;
  if (onTop) {
    gtk_widget_set_halign(w, flexibleWidth ? GTK_ALIGN_FILL : GTK_ALIGN_START);
    gtk_widget_set_valign(w, flexibleHeight ? GTK_ALIGN_FILL : GTK_ALIGN_START);
    gtk_widget_set_size_request(w, flexibleWidth ? -1 : static_cast<int>(f.width), flexibleHeight ? -1 : static_cast<int>(f.height));
  }
  // GTK gives every widget at least a pixel: a view on top without area would take the clicks
  // of the strip it lies on.
  bool noArea = onTop && ((!flexibleWidth && f.width <= 0) || (!flexibleHeight && f.height <= 0));
  bool visible = !child.hidden() && !noArea;
  gtk_widget_set_no_show_all(w, !visible);
  gtk_widget_set_visible(w, visible);
}

void GtkPlainView::removeSubview(WidgetHolder& child) {
  GtkWidget* w = child.widget();
  child.superview_ = nullptr;
  if (gtk_widget_get_parent(w) == widget()) gtk_container_remove(GTK_CONTAINER(widget()), w);
  if (w == base_) base_ = nullptr;
  std::erase_if(subviews_, [&](const auto& v) { return holderOf(v.get()) == &child; });
}

void GtkPlainView::sendSubviewToBack(const platform::View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
  GtkWidget* child = widgetOf(view);
  if (!child || child == base_) return;
  // The overlay's own child lies under every overlay: swap the two. Each is kept while it
  // is out of the overlay.
  GtkOverlay* overlay = GTK_OVERLAY(widget());
  auto moved = Ref<GtkWidget>::share(child);
  gtk_container_remove(GTK_CONTAINER(overlay), child);
  if (base_) {
    auto old = Ref<GtkWidget>::share(base_);
    gtk_container_remove(GTK_CONTAINER(overlay), old.get());
    gtk_container_add(GTK_CONTAINER(overlay), child);
    gtk_overlay_add_overlay(overlay, old.get());
    gtk_overlay_reorder_overlay(overlay, old.get(), 0);
  } else {
    gtk_container_add(GTK_CONTAINER(overlay), child);
  }
  base_ = child;
  // The two swapped places: each is laid out as what it is now.
  for (const auto& v : subviews_)
    if (auto* holder = holderOf(v.get())) layout(*holder);
}

void GtkPlainView::setBackgroundColor(platform::Color) {
  // A plain view shows nothing of its own here; its subviews cover it.
}

GtkAppWindow::GtkAppWindow(platform::Rect frame, std::function<void(GtkWidget*)> onShown)
    // GTK keeps its toplevels itself (no floating reference to sink): the window shares this one.
    : frame_(frame), window_(Ref<GtkWidget>::share(gtk_window_new(GTK_WINDOW_TOPLEVEL))), onShown_(std::move(onShown)) {
  gtk_window_set_default_size(GTK_WINDOW(widget()), static_cast<int>(frame.width), static_cast<int>(frame.height));
}

GtkAppWindow::~GtkAppWindow() { gtk_widget_destroy(widget()); }

void GtkAppWindow::setRootView(std::shared_ptr<platform::View> view, std::function<void()> viewDidLoad) {
  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(widget()))) gtk_container_remove(GTK_CONTAINER(widget()), old);
  root_ = std::move(view);
  viewDidLoad_ = std::move(viewDidLoad);
  loaded_ = false;
  if (GtkWidget* child = widgetOf(root_.get())) {
    // The root fills the window, whose size the user chooses: its frame is no minimum.
    gtk_widget_set_size_request(child, -1, -1);
    gtk_container_add(GTK_CONTAINER(widget()), child);
  }
}

void GtkAppWindow::makeKeyAndVisible() {
  // Before the first show, so the window maps with its name, icon and size.
  if (onShown_) {
    auto shown = std::move(onShown_);
    shown(widget());
  }
  gtk_widget_show_all(widget());
  gtk_window_present(GTK_WINDOW(widget()));
  if (!loaded_ && viewDidLoad_) {
    loaded_ = true;
    viewDidLoad_();
  }
}

}  // namespace vyr::gtk
