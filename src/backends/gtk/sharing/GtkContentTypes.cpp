/*
 * Looks up content types through GIO and copies each returned string into a std::string before
 * freeing it.
 */
#include "backends/gtk/sharing/GtkContentTypes.h"

#include <gio/gio.h>

namespace vyr::gtk {

std::optional<std::string> GtkContentTypes::typeIdentifierForExtension(const std::string& extension) {
  if (extension.empty()) return std::nullopt;
  gboolean uncertain = FALSE;
  // The type is guessed from an invented name such as "file.pdf" with no data, so no file is read.
  // The `uncertain` flag is not consulted.
  gchar* type = g_content_type_guess(("file." + extension).c_str(), nullptr, 0, &uncertain);
  std::optional<std::string> found;
  if (type) found = type;
  g_free(type);
  return found;
}

std::optional<std::string> GtkContentTypes::mimeTypeForTypeIdentifier(const std::string& typeIdentifier) {
  gchar* mime = g_content_type_get_mime_type(typeIdentifier.c_str());
  std::optional<std::string> found;
  // The database's catch-all says nothing about the content.
  if (mime && std::string(mime) != "application/octet-stream") found = mime;
  g_free(mime);
  return found;
}

}  // namespace vyr::gtk
