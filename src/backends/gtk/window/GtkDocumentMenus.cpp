/*
 * Puts up GTK's application chooser for a content type and, once it answers, launches the picked
 * application on the files. The paths and the callback travel in a heap record tied to the
 * dialog's response signal, so the call returns at once and the answer comes later through the run
 * loop. Both menu entries take this path; they differ in the type they ask for and in whom they
 * tell.
 */
#include "backends/gtk/window/GtkDocumentMenus.h"

#include <gtk/gtk.h>

#include "backends/gtk/window/GtkDesktopHandlers.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkScreens.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

struct Chooser {
  GtkRunLoop* loop;
  std::vector<std::string> paths;
  std::function<void(const std::string&)> done;
};

// Gives the launched application's id, or its display name when it has no id, because "" is kept
// to mean that the launch failed. The file references made here are released on both outcomes.
std::string launchWith(GAppInfo* app, const std::vector<std::string>& paths) {
  GList* files = nullptr;
  for (const auto& path : paths) files = g_list_append(files, g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  std::string launched;
  if (g_app_info_launch(app, files, nullptr, &error)) {
    const char* id = g_app_info_get_id(app);
    launched = id ? id : g_app_info_get_name(app);
  } else {
    logLine("Could not hand the files to %@: %@", {g_app_info_get_name(app), error ? error->message : ""});
    g_clear_error(&error);
  }
  g_list_free_full(files, g_object_unref);
  return launched;
}

// Without the user's pick nothing is launched.
void chosen(GtkDialog* dialog, int response, Chooser* chooser) {
  std::string launched;
  if (response == GTK_RESPONSE_OK) {
    if (GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog))) {
      launched = launchWith(app, chooser->paths);
      g_object_unref(app);
    }
  }
  // The callback and the loop are taken out first, because destroying the dialog drops the signal
  // closure that owns the record. If a wait is under way, enterHost queues the callback.
  auto done = std::move(chooser->done);
  GtkRunLoop* loop = chooser->loop;
  gtk_widget_destroy(GTK_WIDGET(dialog));  // frees the chooser
  loop->enterHost([launched, done] { done(launched); });
}

}  // namespace

bool chooseApplicationFor(GtkRunLoop& loop, const std::string& contentType, std::vector<std::string> paths,
                          std::function<void(const std::string&)> done) {
  if (contentType.empty() || !hasApplicationForType(contentType)) return false;
  GtkWidget* dialog = gtk_app_chooser_dialog_new_for_content_type(GtkScreens::appWindow(), GTK_DIALOG_DESTROY_WITH_PARENT,
                                                                  contentType.c_str());
  g_signal_connect_data(dialog, "response", G_CALLBACK(chosen), new Chooser{&loop, std::move(paths), std::move(done)},
                        [](gpointer data, GClosure*) { delete static_cast<Chooser*>(data); }, static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
  return true;
}

bool GtkDocumentInteraction::presentOpenInMenu(platform::DocumentOffer offer,
                                               std::function<void(const std::string&)> willSendToApplication,
                                               std::function<void()> didDismiss) {
  // Desktop apps are not told by the types they take but by the schemes they handle.
  std::string type = offer.applicationScheme.empty() ? offer.typeIdentifier : "x-scheme-handler/" + offer.applicationScheme;
  // didDismiss runs even when nothing was picked, and after willSendToApplication when both apply.
  // When this returns false, neither runs.
  return chooseApplicationFor(loop_, type, {offer.path}, [willSendToApplication, didDismiss](const std::string& application) {
    if (!application.empty() && willSendToApplication) willSendToApplication(application);
    if (didDismiss) didDismiss();
  });
}

bool GtkDocumentInteraction::presentOptionsMenu(platform::DocumentOffer offer) {
  return chooseApplicationFor(loop_, offer.typeIdentifier, {offer.path}, [](const std::string&) {});
}

}  // namespace vyr::gtk
