// Taking a picture with the camera on this machine: GStreamer's pipeline stands in for the
// camera (VYR_CAMERA_PIPELINE), the capture window shows it, and the test presses its buttons
// as the user would.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "backends/gtk/window/GtkScreens.h"
#include "tests/e2e/CaptureWindow.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// The page starts a capture through veyra.exec and keeps window.answer undefined until a callback
// stores 'ok ' or 'failed ' plus what it was given. A test evaluates takePicture, drives the GTK
// window with awaitCapture and press, then reads the result through awaitAnswer. The pipeline
// travels in an environment variable of the test process, so it has to be set before the request
// that should use it.
const char* kCaptureApp = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
  window.takePicture = function (width, height, editing) {
    window.answer = undefined;
    veyra.exec(function (picture) { window.answer = 'ok ' + picture; },
               function (error) { window.answer = 'failed ' + error; }, 'Camera', 'takePicture',
               [90, 1, 1, width, height, 0, 0, editing, false, false, null, 0]);
  };
</script></body></html>)";

class CameraCaptureStory : public HostStory {
 protected:
  // The variable belongs to the whole process, so left set it would carry this story's pipeline
  // into later tests.
  void TearDown() override {
    HostStory::TearDown();
    unsetenv("VYR_CAMERA_PIPELINE");
  }
  void startWithCamera(const std::string& pipeline) {
    setenv("VYR_CAMERA_PIPELINE", pipeline.c_str(), 1);
    writeApp(R"(<feature name="Camera"><param name="ios-package" value="VYRCamera" /></feature>)", kCaptureApp);
    start();
  }
  // The capture window once it shows, checked to stand modal over the app.
  GtkWidget* awaitCapture() {
    GtkWidget* window = nullptr;
    // The lambda assigns window on each poll, so the pointer found by the last one is kept. ASSERT
    // macros need a void function, hence EXPECT and a nullptr that the caller must check.
    EXPECT_TRUE(waitUntil([&] { return (window = captureWindow()) != nullptr; })) << "no capture window came up";
    if (!window) return nullptr;
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), gtk::GtkScreens::appWindow());
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(window)));
    return window;
  }
  // Presses the named button once it can be pressed and shows.
  bool press(GtkWidget* window, const char* name) {
    GtkWidget* button = findNamed(window, name);
    if (!button) return false;
    // The button is looked up once, so it must already be in the tree, hidden or not. What is
    // waited for is its state, which lets "retake" be asked for straight after "shutter".
    if (!waitUntil([&] { return gtk_widget_is_sensitive(button) && gtk_widget_get_visible(button); })) return false;
    gtk_button_clicked(GTK_BUTTON(button));
    return true;
  }
  std::string awaitAnswer() {
    // takePicture resets the answer to undefined, so one left from an earlier request cannot end
    // this wait.
    EXPECT_TRUE(waitFor("window.answer !== undefined", 15));
    return eval("window.answer");
  }
};

TEST_F(CameraCaptureStory, TheShutterAnswersAScaledJpegShowingWhatTheCameraSaw) {
  struct Case {
    const char* pattern;
    bool editing;
    guint8 red, green, blue;
  } cases[] = {{"red", false, 255, 0, 0}, {"green", false, 0, 255, 0}, {"blue", true, 0, 0, 255}, {"white", true, 255, 255, 255}};
  // The source's 320x240 is twice the requested 160x120 in both directions, so a picture of the
  // right size must have been scaled.
  startWithCamera("videotestsrc pattern=red ! capsfilter caps=video/x-raw,width=320,height=240");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + (c.editing ? ", editing" : ""));
    // The source is made each time the camera opens.
    setenv("VYR_CAMERA_PIPELINE", (std::string("videotestsrc pattern=") + c.pattern + " ! capsfilter caps=video/x-raw,width=320,height=240").c_str(), 1);
    eval(std::string("takePicture(160, 120, ") + (c.editing ? "true" : "false") + "); 'asked'");
    GtkWidget* window = awaitCapture();
    ASSERT_TRUE(window);
    ASSERT_TRUE(press(window, "shutter"));
    if (c.editing) {
      // The taken frame waits for the user: retaking goes back to the live picture.
      ASSERT_TRUE(press(window, "retake"));
      ASSERT_TRUE(press(window, "shutter"));
      ASSERT_TRUE(press(window, "use"));
    }
    std::string answer = awaitAnswer();
    std::smatch match;
    // The match must cover the whole answer, and group 1 takes the URI without the 'ok ' prefix.
    ASSERT_TRUE(std::regex_match(answer, match, std::regex("ok (file://.*/vyr_photo_\\d{3}\\.jpg)"))) << answer;
    gchar* path = g_filename_from_uri(match[1].str().c_str(), nullptr, nullptr);
    ASSERT_TRUE(path);
    GError* error = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(path, &error);
    g_free(path);
    ASSERT_TRUE(picture) << (error ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(picture), 160);
    EXPECT_EQ(gdk_pixbuf_get_height(picture), 120);
    // This is row 60, column 80 of the 160x120 picture. Rows may be padded, so the row offset uses
    // the rowstride; with three channels the column lies 240 bytes into the row.
    const guint8* middle = gdk_pixbuf_get_pixels(picture) + 60 * gdk_pixbuf_get_rowstride(picture) + 80 * gdk_pixbuf_get_n_channels(picture);
    // JPEG is lossy, so each channel may be off by 24: for the red case, red from 231 and green
    // and blue up to 24 pass.
    EXPECT_NEAR(middle[0], c.red, 24);
    EXPECT_NEAR(middle[1], c.green, 24);
    EXPECT_NEAR(middle[2], c.blue, 24);
    g_object_unref(picture);
    // The next case uses the same running app, and a window left over would be taken for its own
    // by awaitCapture.
    EXPECT_FALSE(captureWindow()) << "the capture window is gone";
  }
}

TEST_F(CameraCaptureStory, CancellingTheCaptureTellsThePageNothingWasChosen) {
  startWithCamera("videotestsrc");
  eval("takePicture(0, 0, false); 'asked'");
  GtkWidget* window = awaitCapture();
  ASSERT_TRUE(window);
  ASSERT_TRUE(press(window, "cancel"));
  EXPECT_EQ(awaitAnswer(), "failed no image selected");
  EXPECT_FALSE(captureWindow());
}

TEST_F(CameraCaptureStory, ACameraThatFailsAnswersThePageWithTheReasonAndCloses) {
  struct Case {
    const char* pipeline;
    const char* reason;
  } cases[] = {
      {"filesrc location=/nonexistent/camera", "failed The camera failed: Resource not found."},
      {"nosuchcameraelement", "failed The camera failed: no element \"nosuchcameraelement\""},
  };
  startWithCamera("videotestsrc");
  // Both failures go through one running app, so the second case also shows that a request still
  // gets its answer after an earlier one failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pipeline);
    setenv("VYR_CAMERA_PIPELINE", c.pipeline, 1);
    eval("takePicture(0, 0, false); 'asked'");
    EXPECT_EQ(awaitAnswer(), c.reason);
    // The answer may arrive before the window is gone, so the closing is polled.
    EXPECT_TRUE(waitUntil([] { return captureWindow() == nullptr; })) << "the capture window closed";
  }
}

}  // namespace
}  // namespace vyr::e2e
