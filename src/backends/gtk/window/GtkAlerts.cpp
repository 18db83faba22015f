#include "backends/gtk/window/GtkAlerts.h"

#include <gtk/gtk.h>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkScreens.h"

namespace vyr::gtk {

void GtkAlerts::showAlert(std::shared_ptr<const platform::Alert> alert) {
  GtkWidget* dialog = gtk_message_dialog_new(GtkScreens::appWindow(), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "%s", alert->title.c_str());
  if (!alert->message.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert->message.c_str());
  // Buttons are numbered as the alert counts them: the cancel button first, then the others.
  int index = 0;
  if (alert->cancelButtonTitle) gtk_dialog_add_button(GTK_DIALOG(dialog), alert->cancelButtonTitle->c_str(), index++);
  for (const auto& title : alert->otherButtonTitles) gtk_dialog_add_button(GTK_DIALOG(dialog), title.c_str(), index++);
  answers_.connect<void(GtkDialog*, int)>(dialog, "response", [this, shown = alert.get()](GtkDialog*, int response) {
    // Closed without a button: no button was pressed, the dialog just goes.
    close(*shown, response < 0 ? std::nullopt : std::optional<long>(response));
  });
  shown_[alert.get()] = {alert, dialog};
  gtk_widget_show(dialog);
}

void GtkAlerts::dismissAlert(const platform::Alert& alert, long buttonIndex, bool) { close(alert, buttonIndex); }

void GtkAlerts::close(const platform::Alert& alert, std::optional<long> buttonIndex) {
  auto it = shown_.find(&alert);
  if (it == shown_.end()) return;
  // Not a structured binding: clang 14 (the sanitizer builds) cannot capture one.
  std::shared_ptr<const platform::Alert> answered = it->second.first;
  GtkWidget* dialog = it->second.second;
  shown_.erase(it);
  gtk_widget_destroy(dialog);
  if (!buttonIndex) return;
  loop_.enterHost([answered, index = *buttonIndex] {
    if (auto delegate = answered->delegate.lock()) delegate->alertView(*answered, index);
  });
}

}  // namespace vyr::gtk
