// The camera service on this machine: the photo library is a file chooser on picture files,
// modal over the app's window, whose chosen file reaches the page as a picture; without a
// camera device the page is told there is none.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "backends/gtk/window/GtkScreens.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// Lets a page ask the camera service for library pictures and plays the user in the GTK file
// chooser that comes up. A test starts the app, calls getPicture through eval, waits for the
// chooser, selects a fixture photo or cancels, and reads the result from window.answer. The page's
// show function then loads a URL into an image and records its size or 'failed' in window.shown,
// which tells whether the page may read that file. getPicture does not clear window.answer, so a
// test that asks twice has to reset it first.
const char* kCameraApp = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
  window.getPicture = function (sourceType, destinationType, encodingType) {
    veyra.exec(function (picture) { window.answer = 'ok ' + picture; },
               function (error) { window.answer = 'failed ' + error; }, 'Camera', 'takePicture',
               [50, destinationType, sourceType, 0, 0, encodingType, 0, false, false, false, null, 0]);
  };
  window.show = function (url) {
    var img = new Image();
    img.onload = function () { window.shown = img.naturalWidth + 'x' + img.naturalHeight; };
    img.onerror = function () { window.shown = 'failed'; };
    img.src = url;
  };
</script></body></html>)";

class CameraStory : public HostStory {
 protected:
  void startCameraApp() {
    writeApp(R"(<feature name="Camera"><param name="ios-package" value="VYRCamera" /></feature>)", kCameraApp);
    start();
  }
  static std::filesystem::path photo(const char* name) {
    // An unset variable is recorded as a failure, and the path falls back to the current folder
    // because a path cannot be built from a null pointer.
    const char* source = std::getenv("VYR_SOURCE_DIR");
    EXPECT_TRUE(source) << "VYR_SOURCE_DIR names the source folder";
    return std::filesystem::path(source ? source : ".") / "tests/fixtures/photos" / name;
  }
  // The visible file chooser, or nullptr.
  static GtkWidget* visibleChooser() {
    GtkWidget* found = nullptr;
    // The list is the caller's to free, while the dialogs in it stay owned by GTK.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
    g_list_free(windows);
    return found;
  }
  // The chooser once it shows, checked to stand modal over the app and to offer pictures only.
  GtkWidget* awaitChooser() {
    GtkWidget* chooser = nullptr;
    // The lambda stores the chooser as it polls, so the pointer is set as soon as the wait
    // succeeds.
    EXPECT_TRUE(waitUntil([&] { return (chooser = visibleChooser()) != nullptr; })) << "no file chooser came up";
    if (!chooser) return nullptr;
    GtkWindow* over = gtk_window_get_transient_for(GTK_WINDOW(chooser));
    EXPECT_TRUE(over && over == gtk::GtkScreens::appWindow()) << "the chooser stands over the app's window";
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
    EXPECT_TRUE(filter);
    if (filter) {
      // The filter is asked directly about made-up files, so none of these names has to exist on
      // disk. The text file shows that it turns something away.
      struct Case {
        const char* name;
        const char* mime;
        bool shown;
      } cases[] = {{"a.jpg", "image/jpeg", true}, {"b.png", "image/png", true}, {"c.txt", "text/plain", false}};
      for (const auto& c : cases) {
        GtkFileFilterInfo info{};
        // These flags tell the filter which fields of info are filled in. Both are given so that
        // rules on the name and rules on the MIME type can be applied.
        info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_MIME_TYPE);
        info.display_name = c.name;
        info.mime_type = c.mime;
        EXPECT_EQ(gtk_file_filter_filter(filter, &info) != FALSE, c.shown) << c.name;
      }
    }
    return chooser;
  }
  // Picks the file in the chooser as the user would: selects it, then presses Open.
  bool choose(GtkWidget* chooser, const std::filesystem::path& file) {
    // The chooser may load the folder before the selection takes effect, so the selected name is
    // read back until it matches. Pressing Open earlier could hand over no file.
    gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), file.c_str());
    bool selected = waitUntil([&] {
      gchar* now = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
      // The name is null while nothing is selected, and it has to be ruled out before the
      // comparison. Each poll gets a newly allocated string, freed on the next line.
      bool same = now && file == now;
      g_free(now);
      return same;
    });
    // If the selection never took effect, the dialog is left unanswered and the caller gets false.
    if (selected) gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    return selected;
  }
};

TEST_F(CameraStory, ChoosingALibraryFileAnswersThePageWithAPictureFile) {
  startCameraApp();
  // The arguments are source, destination and encoding: the photo library, a file URL and JPEG.
  eval("getPicture(0, 1, 0); 'asked'");
  GtkWidget* chooser = awaitChooser();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(choose(chooser, photo("camera-4x3.jpg"))) << "the chooser never selected the file";
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  std::string answer = eval("window.answer");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(answer, match, std::regex("ok (file://.*/vyr_photo_\\d{3}\\.jpg)"))) << answer;
  gchar* path = g_filename_from_uri(match[1].str().c_str(), nullptr, nullptr);
  ASSERT_TRUE(path);
  int width = 0, height = 0;
  // The size is read without decoding the whole picture. The returned format belongs to gdk-pixbuf
  // and is not freed, unlike the path.
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path, &width, &height);
  g_free(path);
  ASSERT_TRUE(format) << "the answer is no picture";
  EXPECT_STREQ(gdk_pixbuf_format_get_name(format), "jpeg");
  // The page passes 0 for both width and height, and the picture keeps its 320x240 size.
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_FALSE(visibleChooser()) << "the chooser is gone";
}

// The page may show the pictures the service hands it, and only those: a library URL of a chosen
// file is a copy in the app's tmp folder, and the user's own file stays out of the page's reach.
TEST_F(CameraStory, ChosenPicturesReachThePageAsFilesOfTheApp) {
  startCameraApp();
  std::string original = "file://" + photo("camera-4x3.jpg").string();
  for (int destination : {1, 2}) {
    SCOPED_TRACE(destination == 1 ? "file URL" : "library URL");
    // Both results are cleared before the second round, which would otherwise pass its waits at
    // once on the values of the first.
    eval("window.answer = undefined; window.shown = undefined; getPicture(0, " + std::to_string(destination) + ", 0); 'asked'");
    GtkWidget* chooser = awaitChooser();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(choose(chooser, photo("camera-4x3.jpg")));
    ASSERT_TRUE(waitFor("window.answer !== undefined"));
    std::string answer = eval("window.answer");
    ASSERT_TRUE(std::regex_match(answer, std::regex("ok file://.*/tmp/vyr_photo_\\d{3}\\.jpg"))) << answer;
    // Dropping three characters removes "ok " and leaves the URL.
    eval("show(window.answer.substring(3)); 'asked'");
    ASSERT_TRUE(waitFor("window.shown !== undefined"));
    EXPECT_EQ(eval("window.shown"), "320x240");
  }
  // The same photo is requested at its own place outside the app. The image must fail to load, and
  // the log must hold the rejection with this exact URL.
  eval("window.shown = undefined; show('" + original + "'); 'asked'");
  ASSERT_TRUE(waitFor("window.shown !== undefined"));
  EXPECT_EQ(eval("window.shown"), "failed");
  // The log is read afresh on each poll, since the line may appear after the page has seen the
  // error.
  EXPECT_TRUE(waitUntil([&] {
    auto lines = logLines();
    return std::find(lines.begin(), lines.end(), "ERROR whitelist rejection: url='" + original + "'") != lines.end();
  }));
}

TEST_F(CameraStory, ChoosingAPngAsDataAnswersThePageWithItsPixels) {
  startCameraApp();
  eval("getPicture(2, 0, 1); 'asked'");  // the saved-photos album, as base64 PNG data
  GtkWidget* chooser = awaitChooser();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(choose(chooser, photo("wide.png")));
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  std::string answer = eval("window.answer");
  // A failure answer stops the test here, before its text could be decoded as base64.
  ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
  gsize length = 0;
  guchar* data = g_base64_decode(answer.substr(3).c_str(), &length);
  // Naming the type makes the loader refuse data in another format, so a JPEG answer would fail
  // here.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  // Closing tells the loader that the data is complete, and it reports a truncated picture as an
  // error.
  bool decoded = gdk_pixbuf_loader_write(loader, data, length, nullptr) && gdk_pixbuf_loader_close(loader, nullptr);
  g_free(data);
  ASSERT_TRUE(decoded) << "the answer is no PNG";
  // The pixbuf is borrowed from the loader, so it is read before the loader is released and not
  // released itself.
  GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader);
  EXPECT_EQ(gdk_pixbuf_get_width(picture), 200);
  EXPECT_EQ(gdk_pixbuf_get_height(picture), 100);
  g_object_unref(loader);
}

TEST_F(CameraStory, CancellingTheChooserTellsThePageNothingWasChosen) {
  startCameraApp();
  eval("getPicture(0, 1, 0); 'asked'");
  GtkWidget* chooser = awaitChooser();
  ASSERT_TRUE(chooser);
  // Sends the response of the Cancel button without selecting a file; the page must get its error
  // callback.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  EXPECT_EQ(eval("window.answer"), "failed no image selected");
  EXPECT_FALSE(visibleChooser());
}

TEST_F(CameraStory, WithoutACameraDeviceTheCameraIsUnavailable) {
  // GStreamer without its plugins finds no device, whatever this machine has plugged in.
  auto noPlugins = scratch() / "no-gstreamer-plugins";
  std::filesystem::create_directories(noPlugins);
  // The paths must be in place before GStreamer starts up, hence before the app does. The registry
  // file is moved as well, so that a cached list of the machine's plugins is not used.
  setenv("GST_PLUGIN_SYSTEM_PATH_1_0", noPlugins.c_str(), 1);
  setenv("GST_PLUGIN_PATH_1_0", noPlugins.c_str(), 1);
  setenv("GST_REGISTRY_1_0", (noPlugins / "registry.bin").c_str(), 1);
  // A pipeline left in this variable would stand in for the camera and hide the missing device.
  unsetenv("VYR_CAMERA_PIPELINE");
  startCameraApp();
  eval("getPicture(1, 1, 0); 'asked'");
  ASSERT_TRUE(waitFor("window.answer !== undefined"));
  EXPECT_EQ(eval("window.answer"), "failed No camera available");
  EXPECT_FALSE(visibleChooser()) << "no chooser stands in for the camera";
}

}  // namespace
}  // namespace vyr::e2e
