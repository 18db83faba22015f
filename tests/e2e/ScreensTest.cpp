// A screen over the app: the multi-image picker opens as a window of its own over the app's
// window, with its title and its Cancel button; cancelling takes it away and answers the page.
// Picking goes through the albums of the user's Pictures folder to the page's files.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <fstream>

#include "backends/gtk/pictures/GtkPicturesFolder.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// The visible top-level windows other than `except`.
std::vector<GtkWindow*> otherWindows(GtkWindow* except) {
  std::vector<GtkWindow*> found;
  // GTK hands over a new list whose windows stay its own, so the list is freed at the end and the
  // windows are not unreferenced. The type test in the loop leaves out popup windows such as menus
  // and tooltips.
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_WINDOW(w->data) != except && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
      found.push_back(GTK_WINDOW(w->data));
  g_list_free(windows);
  return found;
}

// Searches depth first and returns the first button whose label matches exactly, or null. A button
// without a label of its own fails the first test, but it is a container too, so the search goes
// on into its children.
GtkButton* buttonLabelled(GtkWidget* widget, const char* label) {
  if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(widget)), label) == 0)
    return GTK_BUTTON(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkButton* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  // The loop stops as soon as a child's subtree gives a match; the list is freed either way.
  for (GList* c = children; c && !found; c = c->next) found = buttonLabelled(GTK_WIDGET(c->data), label);
  g_list_free(children);
  return found;
}

// The widgets of that type within `widget`, in drawing order.
template <class Match>
void collect(GtkWidget* widget, Match match, std::vector<GtkWidget*>& found) {
  // A widget is added before its children, so the first entry is the first match met on the way
  // down. A match does not end the descent: matches nested inside it are added as well.
  if (match(widget)) found.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) collect(GTK_WIDGET(c->data), match, found);
  g_list_free(children);
}

// The pictures a row shows, in drawing order (the overlays after their thumbnails).
std::vector<GtkWidget*> picturesOf(GtkWidget* row) {
  std::vector<GtkWidget*> found;
  // Only images that hold a cairo surface count. An image that is still empty, or shows a named
  // icon, is passed over, so a test can wait for thumbnails to be drawn by waiting for this count.
  collect(row, [](GtkWidget* w) { return GTK_IS_IMAGE(w) && gtk_image_get_storage_type(GTK_IMAGE(w)) == GTK_IMAGE_SURFACE; }, found);
  return found;
}

// The text of the first label in the row, or an empty string when it has none, as in a row of
// thumbnails.
std::string textOf(GtkWidget* row) {
  std::vector<GtkWidget*> labels;
  collect(row, [](GtkWidget* w) { return GTK_IS_LABEL(w); }, labels);
  return labels.empty() ? "" : gtk_label_get_text(GTK_LABEL(labels.front()));
}

// The tappable rows of a screen's list, top to bottom, with the text each shows.
void collectRows(GtkWidget* widget, std::vector<std::pair<GtkWidget*, std::string>>& rows) {
  // An event box is what counts as a row. The search does not go inside it, so an event box nested
  // in a row would not be listed as a row of its own.
  if (GTK_IS_EVENT_BOX(widget)) {
    rows.emplace_back(widget, textOf(widget));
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
  // Reads the row's "y" child property, which belongs to the parent and not to the row. The parent
  // must therefore be a container that places children by coordinates, and positions compare
  // sensibly only between rows of one parent.
  auto top = [](GtkWidget* row) {
    int y = 0;
    gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(row)), row, "y", &y, nullptr);
    return y;
  };
  // The order in which a container lists its children need not be their order on the screen, and
  // the tests address rows by index. The stable sort keeps rows with equal positions as they were
  // found.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return top(a.first) < top(b.first); });
  return rows;
}

// A click's release at (x, y) of the row, as the pointer gives it.
void tap(GtkWidget* row, double x, double y) {
  // Only a release is sent, without a press before it. The row must be realized by now, as the
  // event needs its GdkWindow. The extra reference on that window is the one gdk_event_free gives
  // back.
  GdkEvent* event = gdk_event_new(GDK_BUTTON_RELEASE);
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(row)));
  event->button.x = x;
  event->button.y = y;
  event->button.button = 1;
  // Delivers the event straight to the row and returns once its handlers have run; the real
  // pointer plays no part.
  gtk_widget_event(row, event);
  gdk_event_free(event);
}

// Gives an empty string when the window has no header bar or no title yet, so it can be polled
// while a screen is still changing.
std::string titleOf(GtkWindow* window) {
  GtkWidget* bar = gtk_window_get_titlebar(window);
  const char* title = bar && GTK_IS_HEADER_BAR(bar) ? gtk_header_bar_get_title(GTK_HEADER_BAR(bar)) : nullptr;
  return title ? title : "";
}

// `modified` is an age in seconds, not a point in time: 10 means last changed ten seconds ago, so
// a smaller number is a newer picture. The pixbuf has no alpha channel, so the last byte of `rgba`
// has no effect.
void writePicture(const std::filesystem::path& file, int width, int height, std::time_t modified, guint32 rgba = 0x2288eeff) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgba);
  std::filesystem::create_directories(file.parent_path());
  // The first null declines error details, the second ends the list of save options. A failed
  // assertion leaves this helper only; the calling test runs on, marked as failed.
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, file.c_str(), "jpeg", nullptr, nullptr));
  g_object_unref(pixbuf);
  // This has to follow the save, since writing the file sets its time to now.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(modified));
}

// The pixel size of the JPEG file at a file URL the page was given; 0 by 0 when it is none.
std::pair<int, int> jpegSizeOf(const std::string& url) {
  int width = 0, height = 0;
  GdkPixbufFormat* format = url.starts_with("file://") ? gdk_pixbuf_get_file_info(url.substr(7).c_str(), &width, &height) : nullptr;
  gchar* name = format ? gdk_pixbuf_format_get_name(format) : nullptr;
  // g_strcmp0 accepts a null name, so a wrong URL and an unreadable file both end here as "not a
  // JPEG" and fail the expectation without stopping the test.
  bool jpeg = g_strcmp0(name, "jpeg") == 0;
  g_free(name);
  EXPECT_TRUE(jpeg) << url;
  return jpeg ? std::pair{width, height} : std::pair{0, 0};
}

// Takes the last visible window in GTK's list, falling back to the first entry if none is visible
// and to null if there are no windows. It cannot tell the app from a picker, so call it before a
// picker opens.
GtkWindow* appWindow() {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* app = all ? GTK_WINDOW(all->data) : nullptr;
  for (GList* w = all; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data))) app = GTK_WINDOW(w->data);
  g_list_free(all);
  return app;
}

// A page whose pick() asks for pictures with these options and keeps the answer.
std::string pickerPage(const std::string& options) {
  // `options` is pasted in as JavaScript source, so it must be a valid object literal.
  // window.answer stays undefined until either callback runs, and both set it, so a failure ends a
  // test's wait too and shows up as text starting with "failed".
  return R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    window.pick = function () {
      veyra.exec(function (files) { window.answer = JSON.stringify(files); },
                 function (error) { window.answer = 'failed ' + error; }, 'ImagePicker', 'getPictures', [)" +
         options + R"(]);
    };
  </script></body></html>)";
}

// Taps thumbnail `index` of the grid's only row of `count`: thumbnails of 75 with gaps of 4,
// centred in the row, which is as wide as the screen.
void tapThumbnail(GtkWindow* picker, double screenWidth, int index, int count) {
  auto rows = rowsOf(picker);
  ASSERT_EQ(rows.size(), 1u);
  // For 3 thumbnails the strip is 3 * 75 + 2 * 4 = 233 wide. On a screen 390 wide it would start
  // at 78.5, and index 2 would be tapped at 78.5 + 158 + 37 = 273.5, near the middle of that
  // thumbnail.
  double first = (screenWidth - (count * 75 + (count - 1) * 4)) / 2.0;
  tap(rows[0].first, first + index * 79 + 37, 40);
}

constexpr const char* kPickerFeature = R"(<feature name="ImagePicker"><param name="ios-package" value="ZephylPicker" /></feature>)";

// Stories that start the app, have its page ask for pictures and wait for the album list.
class PickerStory : public HostStory {
 protected:
  // The picker's window once it lists `albums` rows.
  GtkWindow* startAndPick(std::size_t albums) {
    // The app and the pictures must be written before this runs. Null means that either no window
    // came up or the list never reached exactly `albums` rows within the wait.
    start();
    // Noted before pick() is called, while the picker cannot yet be mistaken for the app's window.
    app = appWindow();
    eval("pick(); 'asked'");
    if (!waitUntil([&] { return !otherWindows(app).empty(); })) return nullptr;
    GtkWindow* picker = otherWindows(app).front();
    return waitUntil([&] { return rowsOf(picker).size() == albums; }) ? picker : nullptr;
  }
  // Set once the app has started; otherWindows(app) then means whatever has opened on top of it.
  GtkWindow* app = nullptr;
};

// Follows a whole pick: album list, grid, two taps, Done, and the files the page receives. It also
// checks that a file with a picture's name but other content is left out and logged.
TEST_F(PickerStory, PickingFromThePicturesFolderHandsThePageTheChosenPictures) {
  auto pictures = gtk::picturesFolder();
  // Newest first: wide (800 by 400) is the first thumbnail, tall (300 by 600) the third.
  writePicture(pictures / "wide.jpg", 800, 400, 10);
  writePicture(pictures / "square.jpg", 500, 500, 20);
  writePicture(pictures / "tall.jpg", 300, 600, 30);
  writePicture(pictures / "Holidays" / "beach.jpg", 64, 64, 40);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // app starts.
  std::ofstream(pictures / "notes.jpg") << "not a picture";
  writeApp(kPickerFeature, pickerPage("{maximumImagesCount: 3, width: 200, height: 200, quality: 80}"));
  GtkWindow* picker = startAndPick(2);
  ASSERT_TRUE(picker) << "no album list";
  EXPECT_EQ(titleOf(picker), "Select an Album");
  auto albums = rowsOf(picker);
  // The count covers the pictures lying directly in the folder: wide, square and tall. notes.jpg
  // is no picture, and beach.jpg is counted under Holidays.
  EXPECT_EQ(albums[0].second, "Pictures (3)  \u203a");
  EXPECT_EQ(albums[1].second, "Holidays (1)  \u203a");
  auto lines = logLines();
  std::string skipped = "The photo library leaves out " + (pictures / "notes.jpg").string() + ": not a picture";
  EXPECT_NE(std::find(lines.begin(), lines.end(), skipped), lines.end()) << "the file that is no picture is logged";

  tap(albums[0].first, 10, 10);
  // The grid replaces the album list in the same window, so `picker` stays valid and the title
  // tells which of the two is showing.
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Pick Photos"; })) << titleOf(picker);
  double screenWidth = platform->device().screenBounds().width;
  // Indexes 0 and 2 choose wide and tall and pass over square, so a mix-up of positions would show
  // in the sizes below.
  tapThumbnail(picker, screenWidth, 0, 3);
  tapThumbnail(picker, screenWidth, 2, 3);
  GtkButton* done = buttonLabelled(gtk_window_get_titlebar(picker), "Done");
  ASSERT_TRUE(done);
  gtk_button_clicked(done);
  ASSERT_TRUE(waitFor("window.answer !== undefined", 10));
  std::string answer = eval("window.answer");
  EXPECT_EQ(eval("JSON.parse(window.answer).length"), "2") << answer;
  // Each a JPEG file scaled into 200 by 200, in the grid's order.
  std::vector<std::pair<int, int>> sizes;
  for (int i = 0; i < 2; ++i) sizes.push_back(jpegSizeOf(eval("JSON.parse(window.answer)[" + std::to_string(i) + "]")));
  // The shape is kept and the longer side decides: 800 by 400 shrinks by 4 to 200 by 100, and 300
  // by 600 shrinks by 3 to 100 by 200.
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{200, 100}, {100, 200}}));
  EXPECT_TRUE(otherWindows(app).empty()) << "the picker is gone";
}

TEST_F(PickerStory, SelectingBeyondTheMaximumShowsTheAlertAndSelectsNothing) {
  auto pictures = gtk::picturesFolder();
  // Each picture has its own width, 40, 50 and 60 from newest to oldest, so the width later tells
  // which picture was delivered.
  for (int i = 0; i < 3; ++i) writePicture(pictures / ("p" + std::to_string(i) + ".jpg"), 40 + i * 10, 40, 10 * (i + 1));
  // No width or height is asked for, and the expected widths below are those of the files as
  // written.
  writeApp(kPickerFeature, pickerPage("{maximumImagesCount: 2}"));
  GtkWindow* picker = startAndPick(1);
  ASSERT_TRUE(picker) << "no album list";
  tap(rowsOf(picker)[0].first, 10, 10);
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Pick Photos"; })) << titleOf(picker);
  double screenWidth = platform->device().screenBounds().width;
  for (int index : {0, 1, 2}) tapThumbnail(picker, screenWidth, index, 3);
  GtkWidget* alert = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // The picker is still open, so the alert is one of several windows over the app and is known
    // by its type.
    for (GtkWindow* w : otherWindows(app))
      if (GTK_IS_MESSAGE_DIALOG(w)) alert = GTK_WIDGET(w);
    return alert != nullptr;
  })) << "no alert";
  // g_object_get returns a copy of the string, which the caller frees.
  gchar* text = nullptr;
  g_object_get(alert, "text", &text, nullptr);
  EXPECT_STREQ(text, "Maximum 2 photos.");
  g_free(text);
  // Emits the dialog's response directly in place of a click on its button, so the alert is
  // answered before Done is pressed.
  gtk_dialog_response(GTK_DIALOG(alert), 0);
  gtk_button_clicked(buttonLabelled(gtk_window_get_titlebar(picker), "Done"));
  ASSERT_TRUE(waitFor("window.answer !== undefined", 10));
  // The two allowed, the newest two (40 and 50 wide); the third tap chose nothing.
  std::vector<int> widths;
  // Asks for three entries although two are expected, so a wrongly delivered third would add a
  // width and fail the comparison. A missing entry becomes the string "undefined", which is no
  // file URL and is skipped.
  for (int i = 0; i < 3; ++i) {
    std::string url = eval("String(JSON.parse(window.answer)[" + std::to_string(i) + "])");
    int width = 0, height = 0;
    if (url.starts_with("file://") && gdk_pixbuf_get_file_info(url.substr(7).c_str(), &width, &height)) widths.push_back(width);
  }
  EXPECT_EQ(widths, (std::vector<int>{40, 50})) << eval("window.answer");
}

// The thumbnails drawn in the grid's rows, overlays included, top row first.
std::size_t picturesShown(GtkWindow* picker) {
  // The count grows as thumbnails are read, so tests poll it until it reaches the number they
  // expect.
  std::size_t count = 0;
  for (const auto& row : rowsOf(picker)) count += picturesOf(row.first).size();
  return count;
}

// Taps thumbnail `index` of the grid's row `row` holding `count`: thumbnails of 75 with gaps
// of 4, centred in a row as wide as the screen.
void tapInRow(GtkWindow* picker, double screenWidth, std::size_t row, int index, int count) {
  auto rows = rowsOf(picker);
  ASSERT_LT(row, rows.size());
  // Each row is centred by its own count, so a short last row starts further in. On a screen 390
  // wide, a row of 4 would start at 39 and a row of 2 at 118.
  double first = (screenWidth - (count * 75 + (count - 1) * 4)) / 2.0;
  tap(rows[row].first, first + index * 79 + 37, 40);
}

TEST_F(PickerStory, PickingThreeOfTenShowsEveryThumbnailAndHandsTheThreeOverScaled) {
  auto pictures = gtk::picturesFolder();
  // Newest first, each wider than the one before: 200, 220, ... 380 by 100.
  for (int i = 0; i < 10; ++i) writePicture(pictures / ("p" + std::to_string(i) + ".jpg"), 200 + 20 * i, 100, 10 * (i + 1));
  writeApp(kPickerFeature, pickerPage("{maximumImagesCount: 5, width: 100, height: 100, quality: 80}"));
  // A half-transparent white square the size of a thumbnail, put in the app's folder before the
  // start. The later count of 13 depends on it being drawn over each chosen thumbnail.
  GdkPixbuf* overlay = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 75, 75);
  gdk_pixbuf_fill(overlay, 0xffffff80);
  ASSERT_TRUE(gdk_pixbuf_save(overlay, (appDir / "Overlay.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(overlay);
  GtkWindow* picker = startAndPick(1);
  ASSERT_TRUE(picker) << "no album list";
  // The album's row shows its poster beside its name and count.
  ASSERT_TRUE(waitUntil([&] { return picturesOf(rowsOf(picker)[0].first).size() == 1; })) << "no poster";
  EXPECT_EQ(rowsOf(picker)[0].second, "Pictures (10)  \u203a");
  tap(rowsOf(picker)[0].first, 10, 10);
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Pick Photos"; })) << titleOf(picker);
  // 10 in 4 columns: rows of 4, 4 and 2, every thumbnail drawn once it was read, 75 by 75.
  ASSERT_TRUE(waitUntil([&] { return picturesShown(picker) == 10; })) << picturesShown(picker);
  auto rows = rowsOf(picker);
  ASSERT_EQ(rows.size(), 3u);
  // Ten thumbnails in fours leave two for the third row.
  EXPECT_EQ(picturesOf(rows[2].first).size(), 2u);
  cairo_surface_t* surface = nullptr;
  g_object_get(picturesOf(rows[0].first)[0], "surface", &surface, nullptr);
  ASSERT_TRUE(surface);
  // The surface is measured in device pixels: at a scale factor of 2 it is 150 wide, which is 75
  // in layout units. Reading the property gave a reference of its own, released on the next line.
  EXPECT_EQ(cairo_image_surface_get_width(surface) / gtk_widget_get_scale_factor(GTK_WIDGET(picker)), 75);
  cairo_surface_destroy(surface);

  double screenWidth = platform->device().screenBounds().width;
  tapInRow(picker, screenWidth, 0, 1, 4);  // p1, 220 wide
  tapInRow(picker, screenWidth, 1, 0, 4);  // p4, 280 wide
  // Two full rows of 4 come before this one, so its index 1 is picture 4 + 4 + 1 = 9.
  tapInRow(picker, screenWidth, 2, 1, 2);  // p9, 380 wide
  // Each chosen thumbnail has its overlay drawn over it.
  ASSERT_TRUE(waitUntil([&] { return picturesShown(picker) == 13; })) << picturesShown(picker);
  gtk_button_clicked(buttonLabelled(gtk_window_get_titlebar(picker), "Done"));
  ASSERT_TRUE(waitFor("window.answer !== undefined", 10));
  ASSERT_EQ(eval("JSON.parse(window.answer).length"), "3") << eval("window.answer");
  // JPEG files fit into 100 by 100, in the grid's order, which is the order they were tapped.
  std::vector<int> heights;
  for (int i = 0; i < 3; ++i) {
    auto [width, height] = jpegSizeOf(eval("JSON.parse(window.answer)[" + std::to_string(i) + "]"));
    EXPECT_EQ(width, 100) << i;
    heights.push_back(height);
  }
  std::vector<int> expected;
  // The width is the longer side and becomes 100, so the height is 100 * 100 / w: 45 for 220, 36
  // for 280 and 26 for 380. The check below allows one pixel for a different rounding.
  for (int w : {220, 280, 380}) expected.push_back(static_cast<int>(std::lround(100.0 * 100 / w)));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(heights[i], expected[i], 1) << i;
  EXPECT_TRUE(otherWindows(app).empty()) << "the picker is gone";
}

// Each file left out has its own reason: content that is no picture, a size that is too large, and
// a link out of the folder. The two good pictures must still be listed and drawn.
TEST_F(PickerStory, AnAlbumWithFilesThatAreNoPicturesShowsTheRestAndLogsEachLeftOut) {
  auto pictures = gtk::picturesFolder();
  auto album = pictures / "Mixed";
  writePicture(album / "first.jpg", 120, 80, 10);
  writePicture(album / "second.jpg", 80, 120, 20);
  std::filesystem::create_directories(album);
  std::ofstream(album / "notes.jpg") << "not a picture";
  // A header that claims 30000 by 30000 pixels.
  std::ofstream bomb(album / "bomb.png", std::ios::binary);
  const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
                               0x00, 0x75, 0x30, 0x00, 0x00, 0x75, 0x30, 0x08, 0x02, 0x00, 0x00, 0x00, 0xE9, 0x45, 0x6F, 0xED, 0x00,
                               0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
                               0x48, 0xAF, 0xA4, 0x71, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  bomb.write(reinterpret_cast<const char*>(png), sizeof png);
  // Closed by hand because the stream lives until the test ends, and its buffered bytes must be on
  // disk before the app reads the folder.
  bomb.close();
  // The link's target is a proper picture, so where it lies is the one reason left for leaving it
  // out.
  writePicture(scratch() / "outside.jpg", 50, 50, 0);
  std::filesystem::create_symlink(scratch() / "outside.jpg", album / "link-out.jpg");
  writeApp(kPickerFeature, pickerPage("{maximumImagesCount: 5}"));
  GtkWindow* picker = startAndPick(2);
  ASSERT_TRUE(picker) << "no album list";
  // Row 0 is the Pictures folder itself, listed although it has no pictures directly in it. Mixed
  // counts first.jpg and second.jpg alone.
  EXPECT_EQ(rowsOf(picker)[1].second, "Mixed (2)  \u203a");
  auto lines = logLines();
  for (std::string why : {"notes.jpg: not a picture", "bomb.png: too large a picture (30000x30000)",
                          "link-out.jpg: a link leading out of the library, not followed"}) {
    std::string line = "The photo library leaves out " + (album / why).string();
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  tap(rowsOf(picker)[1].first, 10, 10);
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Pick Photos"; })) << titleOf(picker);
  ASSERT_TRUE(waitUntil([&] { return picturesShown(picker) == 2; })) << picturesShown(picker);
  EXPECT_EQ(rowsOf(picker).size(), 1u);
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
  // Being transient for the app's window is what tells the window manager to keep the picker above
  // it.
  EXPECT_EQ(gtk_window_get_transient_for(picker), app);
  GtkWidget* bar = gtk_window_get_titlebar(picker);
  ASSERT_TRUE(bar && GTK_IS_HEADER_BAR(bar));
  GtkButton* cancel = nullptr;
  // The title bar is fetched anew on each try, since the window can be up before its button is.
  ASSERT_TRUE(waitUntil([&] { return (cancel = buttonLabelled(gtk_window_get_titlebar(picker), "Cancel")) != nullptr; }))
      << "the album list has no Cancel button";
  gtk_button_clicked(cancel);
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  // Cancelling goes to the success callback with an empty list; the error callback would have left
  // text starting with "failed".
  EXPECT_EQ(eval("window.answer"), "[]");
  EXPECT_TRUE(otherWindows(app).empty()) << "the picker is gone";
}

TEST_F(PickerStory, APhotoRemovedAfterTheGridShowedItIsLeftOutAndTheRestAreDelivered) {
  auto pictures = gtk::picturesFolder();
  // Newest first: 100, 150 and 200 wide.
  for (int i = 0; i < 3; ++i) writePicture(pictures / ("p" + std::to_string(i) + ".jpg"), 100 + 50 * i, 100, 10 * (i + 1));
  writeApp(kPickerFeature, pickerPage("{maximumImagesCount: 3}"));
  GtkWindow* picker = startAndPick(1);
  ASSERT_TRUE(picker) << "no album list";
  tap(rowsOf(picker)[0].first, 10, 10);
  // Waiting for all three thumbnails makes sure the file was read for the grid before it is
  // removed below, so the loss is met only when the chosen photos are read again.
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Pick Photos" && picturesShown(picker) == 3; })) << picturesShown(picker);
  std::filesystem::remove(pictures / "p1.jpg");
  double screenWidth = platform->device().screenBounds().width;
  // The removed photo keeps its place in the grid, so positions are still worked out for a row of
  // three, and the maximum of 3 lets each tap count.
  for (int index : {0, 1, 2}) tapInRow(picker, screenWidth, 0, index, 3);
  gtk_button_clicked(buttonLabelled(gtk_window_get_titlebar(picker), "Done"));
  ASSERT_TRUE(waitFor("window.answer !== undefined", 10));
  ASSERT_EQ(eval("JSON.parse(window.answer).length"), "2") << eval("window.answer");
  std::vector<int> widths;
  for (int i = 0; i < 2; ++i) widths.push_back(jpegSizeOf(eval("JSON.parse(window.answer)[" + std::to_string(i) + "]")).first);
  // The missing 150 is p1. The photos on either side of it arrive in their usual order.
  EXPECT_EQ(widths, (std::vector<int>{100, 200}));
  auto lines = logLines();
  std::string gone = "The photo library cannot read " + (pictures / "p1.jpg").string() + ": it is gone";
  EXPECT_NE(std::find(lines.begin(), lines.end(), gone), lines.end()) << gone;
  // Compared by its beginning, because the rest of the address is not known to the test.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("The picker leaves out a chosen photo it cannot read: assets-library://");
  }));
}

TEST_F(PickerStory, AWindowMadeWiderTurnsTheGridToMoreColumns) {
  auto pictures = gtk::picturesFolder();
  for (int i = 0; i < 10; ++i) writePicture(pictures / ("p" + std::to_string(i) + ".jpg"), 60, 60, 10 * (i + 1));
  writeApp(kPickerFeature, pickerPage("{maximumImagesCount: 3}"));
  GtkWindow* picker = startAndPick(1);
  ASSERT_TRUE(picker) << "no album list";
  tap(rowsOf(picker)[0].first, 10, 10);
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Pick Photos" && picturesShown(picker) == 10; })) << picturesShown(picker);
  EXPECT_EQ(rowsOf(picker).size(), 3u);
  // 768 wide gives 9 columns: rows of 9 and 1.
  gtk_window_resize(picker, 768, 844);
  // Nine columns need 9 * 75 + 8 * 4 = 707, while ten would need 786 and do not fit in 768. Both
  // conditions are polled because the new rows can be in place before their thumbnails are drawn
  // again.
  ASSERT_TRUE(waitUntil([&] { return rowsOf(picker).size() == 2 && picturesShown(picker) == 10; }, 10))
      << rowsOf(picker).size() << " rows";
  EXPECT_EQ(picturesOf(rowsOf(picker)[0].first).size(), 9u);
}

// The showcase's Pictures section with GStreamer's test pattern as the camera and a scratch
// Pictures folder: a picture taken and two picked are each shown in the page. With
// VYR_SHOWCASE_SCREENSHOT naming a PNG file, the whole page is written there afterwards (that is
// how docs/showcase.png is made).
class ShowcasePicturesStory : public PickerStory {
 protected:
  // The variable belongs to the whole process and would reach later tests if left set. It is
  // removed after the base teardown, so it stays in place while that runs.
  void TearDown() override {
    PickerStory::TearDown();
    unsetenv("VYR_CAMERA_PIPELINE");
  }
  // Presses the shutter of the capture window once it shows and can be pressed.
  bool pressShutter() {
    GtkWidget* shutter = nullptr;
    // The wait's own result is not used; what the last try left in `shutter` decides below. Window
    // and button are found by widget name, so labels do not matter.
    waitUntil([&] {
      std::vector<GtkWidget*> found;
      for (GtkWindow* w : otherWindows(app))
        if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(w)), "camera-capture") == 0)
          collect(GTK_WIDGET(w), [](GtkWidget* b) { return g_strcmp0(gtk_widget_get_name(b), "shutter") == 0; }, found);
      shutter = found.empty() ? nullptr : found.front();
      return shutter && gtk_widget_is_sensitive(shutter) && gtk_widget_get_visible(shutter);
    }, 10);
    // After a timeout the button may be missing or still disabled, and both count as failure.
    if (!shutter || !gtk_widget_is_sensitive(shutter)) return false;
    gtk_button_clicked(GTK_BUTTON(shutter));
    return true;
  }
  void writeScreenshot(const char* file) {
    std::vector<GtkWidget*> views;
    collect(GTK_WIDGET(app), [](GtkWidget* w) { return WEBKIT_IS_WEB_VIEW(w); }, views);
    ASSERT_EQ(views.size(), 1u);
    // Filled in by the snapshot's callback while waitUntil runs the main loop. `done` is kept
    // apart from `surface` because a failed snapshot also ends, with a null surface.
    struct Shot {
      cairo_surface_t* surface = nullptr;
      bool done = false;
    } shot;
    // The region takes in the whole document, including what lies outside the visible part of the
    // view. The callback is a plain C function pointer and cannot capture, so `shot` travels as
    // its data argument.
    webkit_web_view_get_snapshot(
        WEBKIT_WEB_VIEW(views[0]), WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* s = static_cast<Shot*>(data);
          s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          s->done = true;
        },
        &shot);
    ASSERT_TRUE(waitUntil([&] { return shot.done; }, 10));
    ASSERT_TRUE(shot.surface);
    EXPECT_EQ(cairo_surface_write_to_png(shot.surface, file), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot.surface);
  }
};

TEST_F(ShowcasePicturesStory, APictureTakenAndTwoPickedAreEachShownInThePage) {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_TRUE(source) << "VYR_SOURCE_DIR names the source folder";
  // Pointing appDir at a copy makes start() run the showcase in place of a page from writeApp, and
  // leaves the source folder untouched.
  appDir = scratch() / "showcase";
  std::filesystem::copy(std::filesystem::path(source) / "examples" / "showcase", appDir, std::filesystem::copy_options::recursive);
  auto pictures = gtk::picturesFolder();
  // The ages put sunset, sea and meadow at indexes 0, 1 and 2 of the grid.
  writePicture(pictures / "sunset.jpg", 640, 480, 10, 0xee7733ff);
  writePicture(pictures / "sea.jpg", 480, 640, 20, 0x2288eeff);
  writePicture(pictures / "meadow.jpg", 640, 640, 30, 0x55aa44ff);
  // Set before start(), so it is already in the environment when the page makes its camera check.
  setenv("VYR_CAMERA_PIPELINE", "videotestsrc pattern=smpte", 1);
  start();
  app = appWindow();
  // The page asks the camera once as it starts, to say whether there is one.
  ASSERT_TRUE(pressShutter()) << "no capture window for the page's camera check: " << eval("document.body.innerText");
  ASSERT_TRUE(waitFor("document.body.getAttribute('data-done') === 'true'", 15)) << eval("document.body.innerText");
  EXPECT_EQ(eval("document.getElementById('camera').textContent"), "a camera answered");

  // click() returns nothing; the closing 0 gives the script a plain value to hand back.
  eval("document.getElementById('take-picture-button').click(); 0");
  ASSERT_TRUE(pressShutter()) << "no capture window";
  ASSERT_TRUE(waitFor("document.querySelectorAll('#pictures figure').length === 1", 10)) << eval("document.body.innerText");

  eval("document.getElementById('pick-photos-button').click(); 0");
  // The page's own button opens the picker here, so the wait for a window listing one album is
  // written out instead of using startAndPick.
  ASSERT_TRUE(waitUntil([&] { return !otherWindows(app).empty() && rowsOf(otherWindows(app).front()).size() == 1; }));
  GtkWindow* picker = otherWindows(app).front();
  tap(rowsOf(picker)[0].first, 10, 10);
  ASSERT_TRUE(waitUntil([&] { return titleOf(picker) == "Pick Photos" && picturesShown(picker) == 3; })) << picturesShown(picker);
  double screenWidth = platform->device().screenBounds().width;
  tapInRow(picker, screenWidth, 0, 0, 3);
  tapInRow(picker, screenWidth, 0, 2, 3);
  gtk_button_clicked(buttonLabelled(gtk_window_get_titlebar(picker), "Done"));
  // One figure from the camera and two from the picker make three.
  ASSERT_TRUE(waitFor("document.querySelectorAll('#pictures figure').length === 3", 10)) << eval("document.body.innerText");
  // Each shown with its caption, its picture loaded from the file the service wrote.
  EXPECT_EQ(eval("Array.from(document.querySelectorAll('#pictures figcaption')).map(function (c) { return c.textContent; }).join('|')"),
            "taken|one of 2 picked|one of 2 picked");
  // An image that failed to load also counts as complete, so the natural width is what shows that
  // the picture was decoded.
  ASSERT_TRUE(waitFor("Array.from(document.querySelectorAll('#pictures img')).every(function (i) { return i.complete && i.naturalWidth > 0; })", 5));
  EXPECT_EQ(eval("document.getElementById('pictures-outcome').textContent"), "2 picked");
  // Without the variable the test ends here and writes no screenshot.
  if (const char* file = std::getenv("VYR_SHOWCASE_SCREENSHOT")) writeScreenshot(file);
}

}  // namespace
}  // namespace vyr::e2e
