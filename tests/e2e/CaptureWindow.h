#pragma once
// The camera's capture window as a story finds it, and its buttons by name.
#include <gtk/gtk.h>

namespace vyr::e2e {

// The capture window while it shows, or nullptr.
inline GtkWidget* captureWindow() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(w->data)), "camera-capture") == 0 && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_WIDGET(w->data);
  g_list_free(windows);
  return found;
}

// The widget of that name in the tree under `widget`, or nullptr.
inline GtkWidget* findNamed(GtkWidget* widget, const char* name) {
  if (g_strcmp0(gtk_widget_get_name(widget), name) == 0) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = findNamed(GTK_WIDGET(c->data), name);
  g_list_free(children);
  return found;
}

}  // namespace vyr::e2e
