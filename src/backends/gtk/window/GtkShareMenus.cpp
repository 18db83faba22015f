/*
 * Shows GTK's application chooser for a file's content type and launches the picked application
 * with that file. Both public methods go through showChooser, which ties a heap-allocated Chooser
 * with the path and callbacks to the dialog's response signal; chosen launches, closes the dialog
 * and passes the outcome on through the run loop's enterHost. The dialog is shown without waiting,
 * so both methods return before the user has answered.
 */
#include "backends/gtk/window/GtkShareMenus.h"

#include <gtk/gtk.h>

#include <memory>

#include "backends/gtk/window/GtkDesktopHandlers.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkScreens.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

struct Chooser {
  GtkRunLoop* loop;
  std::string path;
  std::function<void(const std::string&)> willSend;
  std::function<void()> didDismiss;
};

// The application the user picked gets the file; without a pick nothing is launched.
void chosen(GtkDialog* dialog, int response, Chooser* chooser) {
  std::string picked;
  if (response == GTK_RESPONSE_OK) {
    if (GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog))) {
      GFile* file = g_file_new_for_path(chooser->path.c_str());
      GList* files = g_list_append(nullptr, file);
      GError* error = nullptr;
      if (g_app_info_launch(app, files, nullptr, &error)) {
        const char* id = g_app_info_get_id(app);
        // An application info may have no id, so its display name stands in; picked must not stay
        // empty after a successful launch.
        picked = id ? id : g_app_info_get_name(app);
      } else {
        // picked stays empty here, so a failed launch reports only the dismissal, just as a cancel
        // does.
        logLine("Could not hand %@ to %@: %@", {chooser->path, g_app_info_get_name(app), error ? error->message : ""});
        if (error) g_error_free(error);
      }
      // Frees the list's nodes only; the file it points to has its own reference, dropped next.
      g_list_free(files);
      g_object_unref(file);
      g_object_unref(app);
    }
  }
  // Taken out before the dialog goes, because the chooser that holds them goes with it.
  auto willSend = std::move(chooser->willSend);
  auto didDismiss = std::move(chooser->didDismiss);
  GtkRunLoop* loop = chooser->loop;
  gtk_widget_destroy(GTK_WIDGET(dialog));  // frees the chooser
  loop->enterHost([picked, willSend, didDismiss] {
    if (!picked.empty() && willSend) willSend(picked);
    if (didDismiss) didDismiss();
  });
}

void showChooser(GtkRunLoop& loop, const platform::DocumentOffer& offer, std::function<void(const std::string&)> willSend,
                 std::function<void()> didDismiss) {
  GtkWidget* dialog = gtk_app_chooser_dialog_new_for_content_type(GtkScreens::appWindow(), GTK_DIALOG_DESTROY_WITH_PARENT,
                                                                  offer.typeIdentifier.c_str());
  // Closing the window also emits "response", with a code other than OK, so didDismiss runs then
  // too. The chooser belongs to the connection, whose destroy notifier deletes it.
  g_signal_connect_data(dialog, "response", G_CALLBACK(chosen),
                        new Chooser{&loop, offer.path, std::move(willSend), std::move(didDismiss)},
                        [](gpointer data, GClosure*) { delete static_cast<Chooser*>(data); }, static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
}

}  // namespace

void GtkDocumentInteraction::presentOpenInMenu(platform::DocumentOffer offer,
                                               std::function<void(const std::string&)> willSendToApplication,
                                               std::function<void()> didDismiss) {
  showChooser(loop_, offer, std::move(willSendToApplication), std::move(didDismiss));
}

bool GtkDocumentInteraction::presentOptionsMenu(platform::DocumentOffer offer) {
  // Without an application for the type no dialog appears, and the false result is the caller's
  // only notice.
  if (!hasApplicationForType(offer.typeIdentifier)) return false;
  showChooser(loop_, offer, nullptr, nullptr);
  return true;
}

}  // namespace vyr::gtk
