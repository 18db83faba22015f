// The window under a window manager: iconifying and restoring it reaches the page as the
// phone's resign, pause, resume and active document events, in that order.
#include <gtk/gtk.h>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

GtkWindow* appWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* w = windows; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
      found = GTK_WINDOW(w->data);
  g_list_free(windows);
  return found;
}

TEST_F(HostStory, IconifyAndRestoreGiveResignPauseResumeActive) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    window.events = [];
    ['resign', 'pause', 'resume', 'active'].forEach(function (name) {
      document.addEventListener(name, function () { window.events.push(name); });
    });
  </script></body></html>)");
  start();
  GtkWindow* window = appWindow();
  ASSERT_TRUE(window);
  // The window manager gives the new window the focus.
  ASSERT_TRUE(waitUntil([&] { return gtk_window_is_active(window); }, 15)) << "the window never got the focus";
  waitUntil([] { return false; }, 0.2);
  eval("window.events = []; 'cleared'");

  gtk_window_iconify(window);
  ASSERT_TRUE(waitFor("window.events.length >= 2")) << eval("window.events.join(',')");
  EXPECT_EQ(eval("window.events.join(',')"), "resign,pause");

  gtk_window_deiconify(window);
  gtk_window_present(window);
  ASSERT_TRUE(waitFor("window.events.length >= 4")) << eval("window.events.join(',')");
  EXPECT_EQ(eval("window.events.join(',')"), "resign,pause,resume,active");
}

}  // namespace
}  // namespace vyr::e2e
