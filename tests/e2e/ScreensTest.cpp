// A screen over the app: the multi-image picker opens as a window of its own over the app's
// window, with its title and its Cancel button; cancelling takes it away and answers the page.
#include <gtk/gtk.h>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// The visible top-level windows other than `except`.
std::vector<GtkWindow*> otherWindows(GtkWindow* except) {
  std::vector<GtkWindow*> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_WINDOW(w->data) != except && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
      found.push_back(GTK_WINDOW(w->data));
  g_list_free(windows);
  return found;
}

GtkButton* buttonLabelled(GtkWidget* widget, const char* label) {
  if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(widget)), label) == 0)
    return GTK_BUTTON(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkButton* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = buttonLabelled(GTK_WIDGET(c->data), label);
  g_list_free(children);
  return found;
}

TEST_F(HostStory, PickerOpensOverTheAppAndCancellingAnswersThePage) {
  writeApp(R"(<feature name="ImagePicker"><param name="ios-package" value="ZephylPicker" /></feature>)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    window.pick = function () {
      veyra.exec(function (files) { window.answer = JSON.stringify(files); },
                 function (error) { window.answer = 'failed ' + error; }, 'ImagePicker', 'getPictures', [{maximumImagesCount: 3}]);
    };
  </script></body></html>)");
  start();
  GList* all = gtk_window_list_toplevels();
  GtkWindow* app = all ? GTK_WINDOW(all->data) : nullptr;
  for (GList* w = all; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data))) app = GTK_WINDOW(w->data);
  g_list_free(all);

  eval("pick(); 'asked'");
  ASSERT_TRUE(waitUntil([&] { return !otherWindows(app).empty(); })) << "no screen came up";
  GtkWindow* picker = otherWindows(app).front();
  EXPECT_EQ(gtk_window_get_transient_for(picker), app);
  GtkWidget* bar = gtk_window_get_titlebar(picker);
  ASSERT_TRUE(bar && GTK_IS_HEADER_BAR(bar));
  GtkButton* cancel = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (cancel = buttonLabelled(gtk_window_get_titlebar(picker), "Cancel")) != nullptr; }))
      << "the album list has no Cancel button";
  gtk_button_clicked(cancel);
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  EXPECT_EQ(eval("window.answer"), "[]");
  EXPECT_TRUE(otherWindows(app).empty()) << "the picker is gone";
}

}  // namespace
}  // namespace vyr::e2e
