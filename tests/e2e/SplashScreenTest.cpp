// The launch cover in a real window: the launch image lies over the page, filling the window,
// and nothing reaches the page until the cover goes, when the page asks or when it has loaded.
// The whole screen is captured (the engine's own snapshot shows only the page, not what lies
// over it) and its pixels read.
#include <gtk/gtk.h>

#include <algorithm>
#include <array>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

using Rgb = std::array<int, 3>;

const char* kBluePage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script>
  <style>html, body { margin: 0; height: 100%; background: #0000ff; }</style></head><body></body></html>)";

// A launch image of one colour, as an app ships it.
std::string solidPng(int width, int height, Rgb colour) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, (guint32(colour[0]) << 24) | (guint32(colour[1]) << 16) | (guint32(colour[2]) << 8) | 0xFF);
  gchar* data = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &data, &size, "png", nullptr, nullptr);
  std::string png(data, size);
  g_free(data);
  g_object_unref(pixbuf);
  return png;
}

GtkWindow* appWindow() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* w = all; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
      found = GTK_WINDOW(w->data);
  g_list_free(all);
  return found;
}

class SplashStory : public HostStory {
 protected:
  void writeSplashApp(const std::string& preferences) {
    writeApp(R"(<feature name="SplashScreen"><param name="ios-package" value="VYRSplashScreen" /><param name="onload" value="true" /></feature>)" +
                 preferences,
             kBluePage);
    // Half the window's size: the cover scales it up to fill the window.
    writeFile("Default.png", solidPng(kWidth / 2, kHeight / 2, {255, 0, 0}));
  }
  // The colours at points of the app's window, as the screen shows them now.
  std::vector<Rgb> screenColours(const std::vector<std::pair<int, int>>& points) {
    // Let the window draw what changed.
    waitUntil([] { return false; }, 0.5);
    GtkWindow* window = appWindow();
    EXPECT_TRUE(window);
    if (!window) return {};
    int left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &left, &top);
    auto file = scratch() / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                             std::to_string(captures_++) + ".png");
    std::string command = "import -window root " + file.string();
    gint status = -1;
    EXPECT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr) && status == 0) << command;
    GdkPixbuf* shot = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    EXPECT_TRUE(shot) << "no capture in " << file;
    std::vector<Rgb> colours;
    if (!shot) return colours;
    int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (auto [x, y] : points) {
      const guchar* p = pixels + (top + y) * stride + (left + x) * channels;
      colours.push_back({p[0], p[1], p[2]});
    }
    g_object_unref(shot);
    return colours;
  }
  // Corners and edges well away from the spinner in the middle, within the virtual screen
  // (the window is taller than it).
  const std::vector<std::pair<int, int>> probes{{5, 5}, {kWidth - 6, 5}, {5, 600}, {kWidth - 6, 600}, {kWidth / 2, 40}};
  std::vector<Rgb> all(Rgb colour) const { return std::vector<Rgb>(probes.size(), colour); }
  const Rgb red{255, 0, 0}, blue{0, 0, 255};

 private:
  int captures_ = 0;
};

TEST_F(SplashStory, TheCoverFillsTheWindowUntilThePageHidesIt) {
  writeSplashApp(R"(<preference name="AutoHideSplashScreen" value="false" />)");
  start();
  EXPECT_EQ(screenColours(probes), all(red)) << "the launch image covers the loaded page";
  std::vector<std::pair<int, int>> middle;
  for (int dy = -15; dy <= 15; ++dy)
    for (int dx = -15; dx <= 15; ++dx) middle.push_back({kWidth / 2 + dx, kHeight / 2 + dy});
  auto spinner = screenColours(middle);
  EXPECT_TRUE(std::any_of(spinner.begin(), spinner.end(), [&](const Rgb& c) { return c != red; })) << "no spinner in the middle";
  GtkWidget* page = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(appWindow()))));
  ASSERT_TRUE(page);
  EXPECT_FALSE(gtk_widget_is_sensitive(page)) << "input reaches the page under the cover";

  eval("veyra.exec(null, null, 'SplashScreen', 'hide', []); 'asked'");
  EXPECT_EQ(screenColours(probes), all(blue)) << "the page shows once the cover is gone";
  EXPECT_TRUE(gtk_widget_is_sensitive(page));
}

TEST_F(SplashStory, TheCoverGoesByItselfWhenThePageHasLoaded) {
  writeSplashApp("");
  start();
  EXPECT_EQ(screenColours(probes), all(blue));
}

TEST_F(SplashStory, AFadeShowsThePageThroughTheCoverBeforeTakingItAway) {
  writeSplashApp(R"(<preference name="AutoHideSplashScreen" value="false" /><preference name="FadeSplashScreen" value="true" />
                    <preference name="FadeSplashScreenDuration" value="3" />)");
  start();
  eval("veyra.exec(null, null, 'SplashScreen', 'hide', []); 'asked'");
  Rgb during = screenColours({{5, 5}}).at(0);
  EXPECT_GT(during[0], 20) << "the cover is still partly there";
  EXPECT_GT(during[2], 20) << "the page shows through";
  waitUntil([] { return false; }, 3);
  EXPECT_EQ(screenColours(probes), all(blue));
}

}  // namespace
}  // namespace vyr::e2e
