/*
 * Gives a GtkWindow its title, icons and opening size, and carries its size from one launch to the
 * next through the user defaults. openingSize chooses the size, dress applies it and connects the
 * two signal handlers that keep size_ current, and saveSize writes size_ back under the keys
 * openingSize reads. dress has to come first: until it has set window_, title changes and saving
 * do nothing.
 */
#include "backends/gtk/window/DesktopWindow.h"

#include <gtk/gtk.h>

#include <cmath>
#include <vector>

#include "backends/gtk/GLibKit.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

constexpr const char* kWidthKey = "VeyraWindowWidth";
constexpr const char* kHeightKey = "VeyraWindowHeight";
constexpr const char* kMaximizedKey = "VeyraWindowMaximized";
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

using Icons = std::vector<Ref<GdkPixbuf>>;

// All measures are fractions of the size, so the mark keeps its shape: at 64 the disc's radius is
// 29.44, which leaves a rim of about 2.5 pixels.
Ref<GdkPixbuf> builtInIcon(int size) {
  // A round badge with a V: the host's own mark, for apps that ship no icon.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  double s = size;
  cairo_arc(cr, s / 2, s / 2, s * 0.46, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.20, 0.36, 0.78);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, s * 0.11);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, s * 0.30, s * 0.30);
  cairo_line_to(cr, s * 0.50, s * 0.72);
  cairo_line_to(cr, s * 0.70, s * 0.30);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // The pixbuf gets its own copy of the pixels, so the surface can go right after.
  auto pixbuf = Ref<GdkPixbuf>::adopt(gdk_pixbuf_get_from_surface(surface, 0, 0, size, size));
  cairo_surface_destroy(surface);
  return pixbuf;
}

// The app's icon at each size the desktop asks for, or none (said in the log) when it names one
// that is missing or no picture.
Icons appIcons(const AppIdentity& identity) {
  // Naming no icon is normal and is not logged.
  if (!identity.icon.named) return {};
  if (!identity.icon.file) {
    logLine("The app's icon %@ is not a file inside the app; the built-in icon is used.", {*identity.icon.named});
    return {};
  }
  Icons icons;
  for (int size : kIconSizes) {
    GError* error = nullptr;
    // The picture is fitted into the square with its proportions kept: a 200x100 one at size 32
    // becomes 32x16.
    auto icon = Ref<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file_at_size(identity.icon.file->c_str(), size, size, &error));
    if (!icon) {
      logLine("The app's icon %@ cannot be read (%@); the built-in icon is used.",
              {*identity.icon.named, error ? error->message : "unknown format"});
      if (error) g_error_free(error);
      // One failed size drops those already loaded, so the window never mixes the app's icon with
      // the built-in one.
      return {};
    }
    icons.push_back(std::move(icon));
  }
  return icons;
}

}  // namespace

WindowSize openingSize(const platform::UserDefaults& defaults, const WindowSize& configured, bool explicitSize) {
  if (explicitSize) return configured;
  auto width = defaults.objectForKey(kWidthKey);
  auto height = defaults.objectForKey(kHeightKey);
  auto maximized = defaults.objectForKey(kMaximizedKey);
  // Width and height are needed together; a missing or odd maximised flag only reads as false.
  if (!width || !height || !width->isNumber() || !height->isNumber()) return configured;
  WindowSize saved{static_cast<int>(width->asInt()), static_cast<int>(height->asInt()),
                   maximized && maximized->isBool() && maximized->asBool()};
  // A saved 0x600 or 40000x600 is refused whole, and the configured maximised flag comes back with
  // the configured size.
  if (saved.width < 1 || saved.height < 1 || saved.width > 32767 || saved.height > 32767) return configured;
  return saved;
}

void saveWindowSize(platform::UserDefaults& defaults, const WindowSize& size) {
  defaults.setObject(kWidthKey, Value(static_cast<long long>(size.width)));
  defaults.setObject(kHeightKey, Value(static_cast<long long>(size.height)));
  defaults.setObject(kMaximizedKey, Value(size.maximized));
  defaults.synchronize();
}

// The defaults are held by reference and must outlive this object.
DesktopWindow::DesktopWindow(AppIdentity identity, platform::UserDefaults& defaults)
    : identity_(std::move(identity)), defaults_(defaults) {}

void DesktopWindow::dress(GtkWindow* window, const WindowSize& opening) {
  window_ = Ref<GtkWindow>::share(window);
  gtk_window_set_title(window, identity_.displayName.c_str());
  Icons icons = appIcons(identity_);
  // Empty means that the app names no icon or that its icon was unusable.
  if (icons.empty())
    for (int size : kIconSizes) icons.push_back(builtInIcon(size));
  GList* list = nullptr;  // the window takes references of its own
  for (const auto& icon : icons) list = g_list_append(list, icon.get());
  gtk_window_set_icon_list(window, list);
  // Frees the list's nodes only; the pixbufs still belong to icons.
  g_list_free(list);

  // Set before the handlers are connected, since followSize goes by the maximised flag, and so
  // that a save before the first resize writes the opening size.
  size_ = opening;
  // Set for a maximised window too: it is the size to return to when the user restores it.
  gtk_window_set_default_size(window, opening.width, opening.height);
  if (opening.maximized) gtk_window_maximize(window);
  signals_.connect<gboolean(GtkWidget*, GdkEvent*)>(window, "configure-event", [this](GtkWidget* w, GdkEvent*) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(w), &width, &height);
    followSize(width, height);
    return FALSE;
  });
  signals_.connect<gboolean(GtkWidget*, GdkEventWindowState*)>(window, "window-state-event",
                                                               [this](GtkWidget*, GdkEventWindowState* event) {
                                                                 // This event also reports other changes, such as
                                                                 // focus; the mask lets only a change of the
                                                                 // maximised bit through.
                                                                 if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)
                                                                   followMaximized(event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED);
                                                                 return FALSE;
                                                               });
}

void DesktopWindow::followSize(int width, int height) {
  // A maximised window's size is the screen's: the size to come back to is the one before.
  if (size_.maximized) return;
  // With 900x600 stored and the flag set, a 1920x1080 event returns above, so the next launch
  // opens maximised and can still shrink to 900x600.
  size_.width = width;
  size_.height = height;
}

void DesktopWindow::followMaximized(bool maximized) { size_.maximized = maximized; }

void DesktopWindow::pageTitleChanged(const std::optional<std::string>& title) {
  if (!window_) return;
  // A title of nothing but white space counts as none; any other is shown untrimmed.
  bool named = title && title->find_first_not_of(" \t\r\n") != std::string::npos;
  gtk_window_set_title(window_.get(), named ? title->c_str() : identity_.displayName.c_str());
}

void DesktopWindow::saveSize() {
  // Before dress, size_ is still 0x0 and would overwrite the size saved earlier.
  if (window_) saveWindowSize(defaults_, size_);
}

}  // namespace vyr::gtk
