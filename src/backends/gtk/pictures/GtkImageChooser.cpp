/*
 * Lets the user pick one picture file and hands its bytes to the picker's delegate.
 * openImageChooser sets up the dialog and returns at once; the response signal later calls
 * answered(), which reads the file, hides the dialog and posts the result through the host. The
 * result is either a picture or a cancel, so the delegate has no separate error to handle.
 */
#include "backends/gtk/pictures/GtkImageChooser.h"

#include <gtk/gtk.h>

#include "backends/gtk/GLibKit.h"
#include "base/Url.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

// The file's bytes, or none (logged) when it cannot be read.
std::optional<Bytes> readPicture(const char* path) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  // GLib fills the contents on success and the error on failure, so each path has one thing to
  // free.
  if (!g_file_get_contents(path, &contents, &length, &error)) {
    logLine("Cannot read the chosen picture %@: %@", {std::string(path), std::string(error->message)});
    g_error_free(error);
    return std::nullopt;
  }
  // The length is used rather than the terminator, because picture data may contain zero bytes.
  Bytes bytes(reinterpret_cast<const std::uint8_t*>(contents), reinterpret_cast<const std::uint8_t*>(contents) + length);
  g_free(contents);
  return bytes;
}

void answered(GtkDialog* dialog, gint response, const std::weak_ptr<platform::ImagePickerController>& target, const HostEntry& host) {
  std::optional<platform::PickedMedia> picked;
  // Any other response, such as Cancel or closing the dialog, leaves the result empty and becomes
  // a cancel.
  if (response == GTK_RESPONSE_ACCEPT) {
    // The name is null for a choice without a local path, which then also counts as a cancel.
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      if (auto bytes = readPicture(path)) {
        picked.emplace();
        picked->mediaType = platform::kTypeImage;
        picked->originalImage = std::move(*bytes);
        picked->referenceUrl = Url::fileUrlWithPath(path);
      }
      g_free(path);
    }
  }
  gtk_widget_hide(GTK_WIDGET(dialog));
  // A file that cannot be read is no picture: the user is told nothing was chosen.
  host([target, picked] {
    // The picker is looked up when the task runs, not when the user answers, so one dismissed and
    // released in between is not called.
    auto picker = target.lock();
    auto delegate = picker ? picker->delegate.lock() : nullptr;
    if (!delegate) return;
    if (picked)
      delegate->imagePickerController(*picker, *picked);
    else
      delegate->imagePickerControllerDidCancel(*picker);
  });
}

}  // namespace

GtkWidget* openImageChooser(const std::shared_ptr<platform::ImagePickerController>& picker, GtkWindow* over, HostEntry host) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Choose a Picture", over, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
  GtkFileFilter* images = gtk_file_filter_new();
  gtk_file_filter_set_name(images, "Pictures");
  // The filter's rules add up: a file shows if its type or one of the name patterns matches.
  gtk_file_filter_add_mime_type(images, "image/*");
  // Where the MIME database is missing, the usual picture names still count.
  for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.JPG", "*.JPEG", "*.PNG"}) gtk_file_filter_add_pattern(images, pattern);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), images);
  // GLib may know no pictures folder, or one that does not exist; the chooser then keeps its own
  // starting folder.
  const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  if (pictures && g_file_test(pictures, G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), pictures);
  // The handler lives as long as the dialog, so it holds the picker weakly and does not prolong
  // its life.
  connectSignal<void(GtkDialog*, gint)>(dialog, "response",
                                        [target = std::weak_ptr<platform::ImagePickerController>(picker), host = std::move(host)](
                                            GtkDialog* shown, gint response) { answered(shown, response, target, host); });
  gtk_widget_show_all(dialog);
  return dialog;
}

}  // namespace vyr::gtk
