#include "backends/gtk/window/GtkAlerts.h"

#include <gtk/gtk.h>

#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkScreens.h"

namespace vyr::gtk {
namespace {

struct Shown {
  GtkRunLoop* loop;
  std::shared_ptr<const platform::Alert> alert;
};

}  // namespace

void GtkAlerts::showAlert(std::shared_ptr<const platform::Alert> alert) {
  GtkWidget* dialog = gtk_message_dialog_new(GtkScreens::appWindow(), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "%s", alert->title.c_str());
  if (!alert->message.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert->message.c_str());
  // Buttons are numbered as the alert counts them: the cancel button first, then the others.
  int index = 0;
  if (alert->cancelButtonTitle) gtk_dialog_add_button(GTK_DIALOG(dialog), alert->cancelButtonTitle->c_str(), index++);
  for (const auto& title : alert->otherButtonTitles) gtk_dialog_add_button(GTK_DIALOG(dialog), title.c_str(), index++);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, Shown* shown) {
        gtk_widget_destroy(GTK_WIDGET(d));
        if (response < 0) return;  // closed without a button: no button was pressed
        auto answered = shown->alert;
        shown->loop->enterHost([answered, response] {
          if (auto delegate = answered->delegate.lock()) delegate->alertView(*answered, response);
        });
      }),
      new Shown{&loop_, std::move(alert)}, [](gpointer data, GClosure*) { delete static_cast<Shown*>(data); },
      static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
}

}  // namespace vyr::gtk
