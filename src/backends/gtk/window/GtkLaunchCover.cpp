/*
 * Lays an event box over a view's overlay, with a nested overlay inside it that holds a drawing
 * area for the picture and, above that, the spinner. setPicture stores the decoded picture and its
 * layout and queues a redraw, and draw scales both to the current window. setAlpha changes the
 * whole layer's opacity, at once or through a timer that holds a bare pointer to this object.
 * remove stops that timer, takes the layer off and makes the covered child sensitive again; the
 * destructor calls it as well.
 */
#include "backends/gtk/window/GtkLaunchCover.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "backends/gtk/GLibKit.h"

namespace vyr::gtk {

GtkLaunchCover::GtkLaunchCover(GtkWidget* overlay, platform::Rect viewBounds)
    : overlay_(Ref<GtkWidget>::share(overlay)), layer_(Ref<GtkWidget>::adopt(gtk_event_box_new())), viewBounds_(viewBounds) {
  GtkWidget* stack = gtk_overlay_new();
  GtkWidget* area = gtk_drawing_area_new();
  signals_.connect<gboolean(GtkWidget*, cairo_t*)>(area, "draw", [this](GtkWidget* drawn, cairo_t* cr) { return draw(drawn, cr); });
  // The area is the main child, so the spinner, added later as an overlay child, is drawn above
  // it.
  gtk_container_add(GTK_CONTAINER(stack), area);
  gtk_container_add(GTK_CONTAINER(layer_.get()), stack);
  // Every click and scroll over the cover ends here, not in the page.
  gtk_widget_add_events(layer_.get(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK | GDK_POINTER_MOTION_MASK);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_.get()), layer_.get());
  gtk_widget_show_all(layer_.get());
  // Keys go to the focused page otherwise.
  covered_ = Ref<GtkWidget>::share(gtk_bin_get_child(GTK_BIN(overlay_.get())));
  // The reference in covered_ lets remove give sensitivity back to this same widget.
  if (covered_) gtk_widget_set_sensitive(covered_.get(), FALSE);
}

GtkLaunchCover::~GtkLaunchCover() { remove(); }

void GtkLaunchCover::setPicture(platform::Image picture, platform::Rect frame, double rotation) {
  // Dropped first, so that a null or empty picture clears the one shown before.
  pixbuf_.reset();
  if (picture && !picture->empty()) {
    auto loader = Ref<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    if (gdk_pixbuf_loader_write(loader.get(), picture->data(), picture->size(), nullptr) && gdk_pixbuf_loader_close(loader.get(), nullptr))
      pixbuf_ = Ref<GdkPixbuf>::share(gdk_pixbuf_loader_get_pixbuf(loader.get()));
    else
      gdk_pixbuf_loader_close(loader.get(), nullptr);
  }
  frame_ = frame;
  rotation_ = rotation;
  gtk_widget_queue_draw(layer_.get());
}

bool GtkLaunchCover::draw(GtkWidget* area, cairo_t* cr) {
  GdkPixbuf* pixbuf = pixbuf_.get();
  if (!pixbuf || frame_.width <= 0 || frame_.height <= 0) return false;
  // The host laid the picture out in its view's bounds; the window may be larger or smaller:
  // scale the layout so that it still covers the whole area, keeping its proportions.
  double width = gtk_widget_get_allocated_width(area), height = gtk_widget_get_allocated_height(area);
  // The larger factor wins: a 320x480 view in a 640x600 window gives 2 and 1.25, so the layout
  // becomes 640x960 and its lowest 360 pixels fall outside. The smaller factor would leave a strip
  // bare.
  double fit = std::max(viewBounds_.width > 0 ? width / viewBounds_.width : 1,
                        viewBounds_.height > 0 ? height / viewBounds_.height : 1);
  const platform::Rect& f = frame_;
  cairo_scale(cr, fit, fit);
  // The origin moves to the frame's centre, so the rotation turns the picture about its middle;
  // the picture is then placed from minus half its own size.
  cairo_translate(cr, f.x + f.width / 2, f.y + f.height / 2);
  cairo_rotate(cr, rotation_);
  // Unrotated, the picture's own sides are the frame's, swapped for a quarter turn.
  bool quarter = rotation_ != 0;
  // A 480x320 frame with a quarter turn gives w 320 and h 480, which fill the frame once turned. A
  // 640x960 picture is then scaled by 0.5 both ways.
  double w = quarter ? f.height : f.width, h = quarter ? f.width : f.height;
  cairo_scale(cr, w / gdk_pixbuf_get_width(pixbuf), h / gdk_pixbuf_get_height(pixbuf));
  gdk_cairo_set_source_pixbuf(cr, pixbuf, -gdk_pixbuf_get_width(pixbuf) / 2.0, -gdk_pixbuf_get_height(pixbuf) / 2.0);
  cairo_paint(cr);
  // False lets GTK go on with its own handling of the draw signal.
  return false;
}

void GtkLaunchCover::showSpinner(platform::ActivityIndicatorStyle style, platform::Point center) {
  // Later calls reuse the spinner and only restyle and move it.
  if (!spinner_) {
    spinner_ = gtk_spinner_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(gtk_bin_get_child(GTK_BIN(layer_.get()))), spinner_);
  }
  // The large style is larger; the two white ones draw light on the picture, gray dark.
  int side = style == platform::ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
  gtk_widget_set_size_request(spinner_, side, side);
  gtk_widget_set_halign(spinner_, GTK_ALIGN_START);
  gtk_widget_set_valign(spinner_, GTK_ALIGN_START);
  // Margins place the top left corner: centre (160, 240) with side 20 gives 150 and 230. They stop
  // at 0 because GTK takes no negative margins.
  gtk_widget_set_margin_start(spinner_, std::max(0, static_cast<int>(center.x - side / 2.0)));
  gtk_widget_set_margin_top(spinner_, std::max(0, static_cast<int>(center.y - side / 2.0)));
  if (viewBounds_.width > 0 && viewBounds_.height > 0) {
    // Centred in the view stays centred as the window resizes.
    bool centred = center.x == viewBounds_.width / 2 && center.y == viewBounds_.height / 2;
    // Only an exact match counts; any other centre keeps its fixed margins, which do not scale
    // with the window.
    if (centred) {
      gtk_widget_set_halign(spinner_, GTK_ALIGN_CENTER);
      gtk_widget_set_valign(spinner_, GTK_ALIGN_CENTER);
      gtk_widget_set_margin_start(spinner_, 0);
      gtk_widget_set_margin_top(spinner_, 0);
    }
  }
  auto css = Ref<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), style == platform::ActivityIndicatorStyle::Gray ? "spinner { color: #7f7f7f; }" : "spinner { color: #ffffff; }", -1, nullptr);
  // Added to the spinner's own style context, so no other spinner changes colour. The context
  // keeps its own reference to the provider.
  gtk_style_context_add_provider(gtk_widget_get_style_context(spinner_), GTK_STYLE_PROVIDER(css.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_show(spinner_);
  gtk_spinner_start(GTK_SPINNER(spinner_));
}

void GtkLaunchCover::setAlpha(double alpha, double seconds) {
  // A fade still running would overwrite the new opacity at its next tick.
  stopFade();
  if (seconds <= 0) {
    gtk_widget_set_opacity(layer_.get(), alpha);
    return;
  }
  // Starting from the opacity shown now lets a fade that replaces another go on without a jump.
  fadeFrom_ = gtk_widget_get_opacity(layer_.get());
  fadeTo_ = alpha;
  fadeSeconds_ = seconds;
  fadeStart_ = g_get_monotonic_time();
  fadeSource_ = g_timeout_add(16, G_SOURCE_FUNC(fadeStep), this);
}

int GtkLaunchCover::fadeStep(GtkLaunchCover* self) {
  // Progress comes from the clock, not from counted ticks, so late ticks do not lengthen the fade.
  // From 1 to 0 over 0.5 s, 125 ms in, done is 0.25 and the opacity 0.75.
  double done = std::min(1.0, (g_get_monotonic_time() - self->fadeStart_) / (self->fadeSeconds_ * 1e6));
  gtk_widget_set_opacity(self->layer_.get(), self->fadeFrom_ + (self->fadeTo_ - self->fadeFrom_) * done);
  if (done < 1) return G_SOURCE_CONTINUE;
  // GLib drops the source on return; with the old id kept, stopFade would try to remove a source
  // that is gone.
  self->fadeSource_ = 0;
  return G_SOURCE_REMOVE;
}

void GtkLaunchCover::stopFade() {
  if (fadeSource_) g_source_remove(fadeSource_);
  fadeSource_ = 0;
}

void GtkLaunchCover::remove() {
  // Makes a second call harmless, such as the destructor's after an explicit remove.
  if (!onScreen_) return;
  onScreen_ = false;
  stopFade();
  // The layer may have lost its parent already, for instance when the window was destroyed first.
  if (gtk_widget_get_parent(layer_.get())) gtk_container_remove(GTK_CONTAINER(overlay_.get()), layer_.get());
  if (covered_) gtk_widget_set_sensitive(covered_.get(), TRUE);
  covered_.reset();
  pixbuf_.reset();
}

}  // namespace vyr::gtk
