/*
 * Shows GTK's application chooser for a content type and launches the picked application with the
 * given files. The dialog's response handler does the launch, destroys the dialog and then passes
 * the application's id, or an empty string, to the caller's callback through the run loop. Both
 * document menus are thin callers of that one function. When no application is registered they
 * return false and no callback runs.
 */
#include "backends/gtk/sharing/GtkDocumentMenus.h"

#include <gtk/gtk.h>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/sharing/GtkDesktopHandlers.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkScreens.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

// Returns the launched application's id, or an empty string after logging a failure.
std::string launchWith(GAppInfo* app, const std::vector<std::string>& paths) {
  std::vector<Ref<GFile>> held;
  GList* files = nullptr;  // borrows from `held`
  for (const auto& path : paths) {
    held.push_back(Ref<GFile>::adopt(g_file_new_for_path(path.c_str())));
    // The list holds plain pointers. They stay valid when `held` grows, because only the Ref
    // wrappers move and not the GFile objects.
    files = g_list_append(files, held.back().get());
  }
  GError* error = nullptr;
  std::string launched;
  if (g_app_info_launch(app, files, nullptr, &error)) {
    const char* id = g_app_info_get_id(app);
    // An application without a desktop file id is named instead, so a successful launch is not
    // mistaken for none.
    launched = id ? id : g_app_info_get_name(app);
  } else {
    logLine("Could not hand the files to %@: %@", {g_app_info_get_name(app), error ? error->message : ""});
    g_clear_error(&error);
  }
  // Frees only the list's links; the files are released by `held`.
  g_list_free(files);
  return launched;
}

// Without the user's pick nothing is launched.
std::string chosen(GtkDialog* dialog, int response, const std::vector<std::string>& paths) {
  if (response != GTK_RESPONSE_OK) return "";
  auto app = Ref<GAppInfo>::adopt(gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog)));
  return app ? launchWith(app.get(), paths) : "";
}

}  // namespace

bool chooseApplicationFor(GtkRunLoop& loop, const std::string& contentType, std::vector<std::string> paths,
                          std::function<void(const std::string&)> done) {
  // Checked before any widget is built, so a false return leaves nothing to clean up.
  if (contentType.empty() || !hasApplicationForType(contentType)) return false;
  GtkWidget* dialog = gtk_app_chooser_dialog_new_for_content_type(GtkScreens::appWindow(), GTK_DIALOG_DESTROY_WITH_PARENT,
                                                                  contentType.c_str());
  // The handler owns the paths and the callback, since the dialog outlives this call. The loop is
  // held by reference and must outlive the dialog.
  connectSignal<void(GtkDialog*, int)>(dialog, "response", [&loop, paths = std::move(paths), done = std::move(done)](GtkDialog* shown, int response) {
    std::string launched = chosen(shown, response, paths);
    // Destroying the dialog frees the lambda along with its captures, so the callback and the
    // loop's address are first copied to locals. Using `done` or `loop` after the destroy would
    // read freed memory.
    auto answer = done;
    GtkRunLoop* host = &loop;
    gtk_widget_destroy(GTK_WIDGET(shown));  // frees this handler
    host->enterHost([launched, answer] { answer(launched); });
  });
  gtk_widget_show(dialog);
  return true;
}

bool GtkDocumentInteraction::presentOpenInMenu(platform::DocumentOffer offer,
                                               std::function<void(const std::string&)> willSendToApplication,
                                               std::function<void()> didDismiss) {
  // Desktop apps are not told by the types they take but by the schemes they handle.
  std::string type = offer.applicationScheme.empty() ? offer.typeIdentifier : "x-scheme-handler/" + offer.applicationScheme;
  return chooseApplicationFor(loop_, type, {offer.path}, [willSendToApplication, didDismiss](const std::string& application) {
    // An empty id means nothing was launched, so only the dismissal is reported; after a launch
    // both callbacks run, in this order.
    if (!application.empty() && willSendToApplication) willSendToApplication(application);
    if (didDismiss) didDismiss();
  });
}

bool GtkDocumentInteraction::presentOptionsMenu(platform::DocumentOffer offer) {
  return chooseApplicationFor(loop_, offer.typeIdentifier, {offer.path}, [](const std::string&) {});
}

}  // namespace vyr::gtk
