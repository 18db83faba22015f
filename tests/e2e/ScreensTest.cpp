// A screen over the app: the multi-image picker opens as a window of its own over the app's
// window, with its title and its Cancel button; cancelling takes it away and answers the page.
// Picking goes through the albums of the user's Pictures folder to the page's files.
#include <gtk/gtk.h>

#include <fstream>

#include "backends/gtk/window/GtkPicturesFolder.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// The visible top-level windows other than `except`.
std::vector<GtkWindow*> otherWindows(GtkWindow* except) {
  // Polled by the tests, so it lists the windows afresh on each call. The type check drops popups
  // such as menus and tooltips, and the visibility check drops windows that exist but are hidden.
  // An empty result therefore means that no screen lies over the app.
  std::vector<GtkWindow*> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_WINDOW(w->data) != except && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
      found.push_back(GTK_WINDOW(w->data));
  // Only the list belongs to the caller. The windows in it carry no extra reference, so the
  // returned pointers last only as long as GTK keeps the windows.
  g_list_free(windows);
  return found;
}

// Searches depth first and returns the first button whose label matches exactly, or null. A button
// with another label, or with none, is itself a container, so the search goes on into its
// children.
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

// The tappable rows of a screen's list, with the text each shows.
void collectRows(GtkWidget* widget, std::vector<std::pair<GtkWidget*, std::string>>& rows) {
  // An event box counts as one row and the walk stops there, so boxes nested in a row are not
  // reported on their own. A row whose child is not a label, such as a row of thumbnails, gets an
  // empty text.
  if (GTK_IS_EVENT_BOX(widget)) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    rows.emplace_back(widget, child && GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "");
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) collectRows(GTK_WIDGET(c->data), rows);
  g_list_free(children);
}

std::vector<std::pair<GtkWidget*, std::string>> rowsOf(GtkWindow* window) {
  std::vector<std::pair<GtkWidget*, std::string>> rows;
  collectRows(GTK_WIDGET(window), rows);
  return rows;
}

// A click's release at (x, y) of the row, as the pointer gives it.
void tap(GtkWidget* row, double x, double y) {
  // Only the release is sent, straight to the row's widget and without a press before it. The row
  // must be realized, since the event needs its GdkWindow.
  GdkEvent* event = gdk_event_new(GDK_BUTTON_RELEASE);
  // gdk_event_free drops a reference on the event's window, so the event has to own one. Without
  // the extra reference the row's window would lose one it still needs.
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(row)));
  event->button.x = x;
  event->button.y = y;
  event->button.button = 1;
  gtk_widget_event(row, event);
  gdk_event_free(event);
}

// Gives an empty string when the window has no header bar or no title yet, so a test can poll it
// while a screen is still being built.
std::string titleOf(GtkWindow* window) {
  GtkWidget* bar = gtk_window_get_titlebar(window);
  const char* title = bar && GTK_IS_HEADER_BAR(bar) ? gtk_header_bar_get_title(GTK_HEADER_BAR(bar)) : nullptr;
  return title ? title : "";
}

// `modified` is an age in seconds, not a point in time: 10 dates the file ten seconds ago, and a
// larger number makes an older picture.
void writePicture(const std::filesystem::path& file, int width, int height, std::time_t modified) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, 0x2288eeff);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, file.c_str(), "jpeg", nullptr, nullptr));
  g_object_unref(pixbuf);
  // Set after the save, because writing the file stamps it with the current time.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(modified));
}

// Takes the last visible top-level window in GTK's list, or the first window if none is visible,
// or null if there are none. It cannot tell the app from a screen over it, so call it before the
// picker opens.
GtkWindow* appWindow() {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* app = all ? GTK_WINDOW(all->data) : nullptr;
  for (GList* w = all; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data))) app = GTK_WINDOW(w->data);
  g_list_free(all);
  return app;
}

constexpr const char* kPickerFeature = R"(<feature name="ImagePicker"><param name="ios-package" value="ZephylPicker" /></feature>)";

TEST_F(HostStory, PickingFromThePicturesFolderHandsThePageTheChosenPictures) {
  auto pictures = gtk::picturesFolder();
  // Newest first: wide (800 by 400) is the first thumbnail, tall (300 by 600) the third.
  writePicture(pictures / "wide.jpg", 800, 400, 10);
  // Lies between the two pictures that get picked, so the test also shows that an untouched
  // thumbnail is left out of the answer.
  writePicture(pictures / "square.jpg", 500, 500, 20);
  writePicture(pictures / "tall.jpg", 300, 600, 30);
  // A folder inside Pictures becomes an album of its own, and its picture is not counted in the
  // parent's album.
  writePicture(pictures / "Holidays" / "beach.jpg", 64, 64, 40);
  std::ofstream(pictures / "notes.jpg") << "not a picture";
  writeApp(kPickerFeature, R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    window.pick = function () {
      veyra.exec(function (files) { window.answer = JSON.stringify(files); },
                 function (error) { window.answer = 'failed ' + error; }, 'ImagePicker', 'getPictures',
                 [{maximumImagesCount: 3, width: 200, height: 200, quality: 80}]);
    };
  </script></body></html>)");
  start();
  // Remembered before the page asks, while the app's window is the only one that can be meant.
  GtkWindow* app = appWindow();
  eval("pick(); 'asked'");
  // The script returns 'asked' at once and the picker comes up later, so its window has to be
  // waited for.
  ASSERT_TRUE(waitUntil([&] { return !otherWindows(app).empty(); })) << "no screen came up";
  GtkWindow* picker = otherWindows(app).front();
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Select an Album"; })) << titleOf(picker);
  auto albums = rowsOf(picker);
  ASSERT_EQ(albums.size(), 2u);
  // Four files lie directly in the folder, but notes.jpg holds text and is left out, which leaves
  // 3.
  EXPECT_EQ(albums[0].second, "Pictures (3)  \u203a");
  EXPECT_EQ(albums[1].second, "Holidays (1)  \u203a");
  auto lines = logLines();
  std::string skipped = "The photo library leaves out " + (pictures / "notes.jpg").string() + ": not a picture";
  EXPECT_NE(std::find(lines.begin(), lines.end(), skipped), lines.end()) << "the file that is no picture is logged";

  tap(albums[0].first, 10, 10);
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Pick Photos"; })) << titleOf(picker);
  auto rows = rowsOf(picker);
  ASSERT_EQ(rows.size(), 1u) << "three thumbnails in one row";
  // Three thumbnails of 75 with gaps of 4, centred in the row, which is as wide as the screen.
  double first = (platform->device().screenBounds().width - (3 * 75 + 2 * 4)) / 2.0;
  // The thumbnails and gaps take 3 * 75 + 2 * 4 = 233, and half of what remains is the left
  // margin. 37 further in is the middle of the first thumbnail.
  tap(rows[0].first, first + 37, 40);
  // A tap may draw the row anew.
  ASSERT_TRUE(waitUntil([&] { return rowsOf(picker).size() == 1; }));
  // One thumbnail and its gap take 75 + 4 = 79, so 2 * 79 + 37 is the middle of the third. The row
  // is looked up again because the widget tapped before may have been replaced.
  tap(rowsOf(picker)[0].first, first + 2 * 79 + 37, 40);
  GtkButton* done = buttonLabelled(gtk_window_get_titlebar(picker), "Done");
  ASSERT_TRUE(done);
  gtk_button_clicked(done);
  ASSERT_TRUE(waitFor("window.answer !== undefined", 10));
  std::string answer = eval("window.answer");
  EXPECT_EQ(eval("JSON.parse(window.answer).length"), "2") << answer;
  // Each a JPEG file scaled into 200 by 200, in the grid's order.
  std::vector<std::pair<int, int>> sizes;
  for (int i = 0; i < 2; ++i) {
    std::string url = eval("JSON.parse(window.answer)[" + std::to_string(i) + "]");
    ASSERT_TRUE(url.starts_with("file://")) << url;
    int width = 0, height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(url.substr(7).c_str(), &width, &height);
    ASSERT_TRUE(format) << url;
    gchar* name = gdk_pixbuf_format_get_name(format);
    EXPECT_STREQ(name, "jpeg");
    g_free(name);
    sizes.emplace_back(width, height);
  }
  // The proportions are kept: 800 by 400 shrinks by 4 to 200 by 100, and 300 by 600 shrinks by 3
  // to 100 by 200.
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{200, 100}, {100, 200}}));
  EXPECT_TRUE(otherWindows(app).empty()) << "the picker is gone";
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
  // Being transient for the app's window is what makes the window manager keep the picker above
  // it.
  EXPECT_EQ(gtk_window_get_transient_for(picker), app);
  GtkWidget* bar = gtk_window_get_titlebar(picker);
  ASSERT_TRUE(bar && GTK_IS_HEADER_BAR(bar));
  GtkButton* cancel = nullptr;
  // The button may arrive after the window does, so each try reads the title bar again, and the
  // condition itself stores the button for the click below.
  ASSERT_TRUE(waitUntil([&] { return (cancel = buttonLabelled(gtk_window_get_titlebar(picker), "Cancel")) != nullptr; }))
      << "the album list has no Cancel button";
  gtk_button_clicked(cancel);
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  // Cancelling reaches the success callback with an empty list. The error callback would have left
  // a text starting with "failed ".
  EXPECT_EQ(eval("window.answer"), "[]");
  EXPECT_TRUE(otherWindows(app).empty()) << "the picker is gone";
}

}  // namespace
}  // namespace vyr::e2e
