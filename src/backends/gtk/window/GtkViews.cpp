#include "backends/gtk/window/GtkViews.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace vyr::gtk {
namespace {

GtkWidget* widgetOf(const platform::View* view) {
  auto* holder = dynamic_cast<const WidgetHolder*>(view);
  return holder ? holder->widget() : nullptr;
}

}  // namespace

GtkPlainView::GtkPlainView(platform::Rect frame) : frame_(frame), overlay_(Ref<GtkWidget>::adopt(gtk_overlay_new())) {
  gtk_widget_set_size_request(widget(), static_cast<int>(frame.width), static_cast<int>(frame.height));
}

GtkPlainView::~GtkPlainView() {
  if (GtkWidget* parent = gtk_widget_get_parent(widget())) gtk_container_remove(GTK_CONTAINER(parent), widget());
}

void GtkPlainView::addSubview(std::shared_ptr<platform::View> view) {
  GtkWidget* child = widgetOf(view.get());
  subviews_.push_back(std::move(view));
  if (!child) return;
  if (!base_) {
    base_ = child;
    gtk_container_add(GTK_CONTAINER(widget()), child);
  } else {
    gtk_overlay_add_overlay(GTK_OVERLAY(widget()), child);
  }
  gtk_widget_show(child);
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
}

void GtkPlainView::setAutoresizingMask(int mask) {
  bool flexible = (mask & platform::kAutoresizingFlexibleWidthHeight) == platform::kAutoresizingFlexibleWidthHeight;
  gtk_widget_set_hexpand(widget(), flexible);
  if (flexible) gtk_widget_set_size_request(widget(), -1, -1);
  gtk_widget_set_vexpand(widget(), flexible);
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
