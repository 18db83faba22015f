/*
 * Asks GIO which applications are registered for a scheme or content type, and launches the
 * default one for a URI.
 */
#include "backends/gtk/sharing/GtkDesktopHandlers.h"

#include <gio/gio.h>

#include "backends/gtk/GLibKit.h"
#include "platform/Log.h"

namespace vyr::gtk {

bool hasSchemeHandler(const std::string& scheme) {
  return static_cast<bool>(Ref<GAppInfo>::adopt(g_app_info_get_default_for_uri_scheme(scheme.c_str())));
}

bool launchUri(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return true;
  // The message belongs to the error, so it is logged before the error is freed.
  logLine("No application opens %@: %@", {uri, error ? error->message : ""});
  if (error) g_error_free(error);
  return false;
}

bool hasApplicationForType(const std::string& contentType) {
  GList* apps = g_app_info_get_all_for_type(contentType.c_str());
  bool any = apps != nullptr;
  // The list and its application references are owned here; a null list is simply empty.
  g_list_free_full(apps, g_object_unref);
  return any;
}

}  // namespace vyr::gtk
