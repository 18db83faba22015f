// The multi-image picker's grid on the desktop, on a Pictures folder of 1,000 camera photos
// (12 MP JPEGs written by scripts/make-photo-fixtures.sh into a scratch folder, removed after):
// - opening the album to its first screen of thumbnails (the 40 photos of the ten rows the grid
//   shows when it opens at its last row), against `vipsthumbnail` making 150-pixel thumbnails of
//   the same 40 files as a whole command; rounds in turn, each grid opening in a fresh process
//   (so no thumbnail is kept from the round before); target: the median ratio at most 1.5;
// - the resident memory while the grid is scrolled through all 1,000, a screen at a time, each
//   screen's thumbnails drawn, above what the process held at rest with the toolkit up; target:
//   at most 150 MB.
// Runs on a virtual display of its own when there is no display. Not a Google Benchmark
// program: what it times are whole screens and commands.
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchMemory.h"
#include "app/CapturedRun.h"
#include "backends/gtk/GtkPlatform.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/VirtualDisplay.h"
#include "platform/Platform.h"
#include "plugins/image-picker/LumoAlbumPickerController.h"
#include "plugins/image-picker/LumoImagePickerController.h"

namespace {

using namespace vyr;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 1000;
constexpr int kRounds = 5;
constexpr std::size_t kFirstScreenRows = 10;  // full rows of 4 in the 844-point screen

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void collectPictures(GtkWidget* widget, std::size_t& count) {
  if (GTK_IS_IMAGE(widget) && gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_SURFACE) ++count;
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) collectPictures(GTK_WIDGET(c->data), count);
  g_list_free(children);
}

GtkLayout* findLayout(GtkWidget* widget) {
  if (GTK_IS_LAYOUT(widget)) return GTK_LAYOUT(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkLayout* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = findLayout(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

// Whether every row wholly in view shows its 4 thumbnails, with at least `wantedRows` of them
// (0: as many as the view holds, one cut off at each end).
bool screenDrawn(GtkLayout* layout, std::size_t wantedRows) {
  GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(layout));
  double top = gtk_adjustment_get_value(scroll), page = gtk_adjustment_get_page_size(scroll);
  if (page <= 0) return false;
  if (wantedRows == 0) wantedRows = static_cast<std::size_t>(std::max(1.0, std::floor(page / 79) - 1));
  std::size_t full = 0;
  GList* children = gtk_container_get_children(GTK_CONTAINER(layout));
  for (GList* c = children; c; c = c->next) {
    int y = 0;
    gtk_container_child_get(GTK_CONTAINER(layout), GTK_WIDGET(c->data), "y", &y, nullptr);
    if (y < top || y + 79 > top + page) continue;
    std::size_t pictures = 0;
    collectPictures(GTK_WIDGET(c->data), pictures);
    if (pictures < 4) {
      g_list_free(children);
      return false;
    }
    ++full;
  }
  g_list_free(children);
  return full >= wantedRows;
}

// The toolkit up with an app that has nothing but the overlay picture.
std::shared_ptr<gtk::GtkPlatform> startPlatform(const fs::path& scratch) {
  fs::path app = scratch / "app";
  fs::create_directories(app / "www");
  std::ofstream(app / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.veyra.bench</string></dict></plist>
)";
  gtk::GtkOptions options;
  options.appDir = app;
  options.homeDir = scratch / "app-home";
  if (!gtk::GtkPlatform::initializeToolkit()) return nullptr;
  auto platform = std::make_shared<gtk::GtkPlatform>(options);
  platform::install(platform);
  return platform;
}

GtkWindow* pickerWindow() {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* w = all; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && findLayout(GTK_WIDGET(w->data))) found = GTK_WINDOW(w->data);
  g_list_free(all);
  return found;
}

// One round in this process: presents the picker, waits for the album list, opens the album,
// and prints the seconds to the first screen's thumbnails; with `scroll`, then scrolls through
// the whole grid and prints the resident memory's growth.
int oneRound(const fs::path& scratch, bool scroll) {
  auto platform = startPlatform(scratch);
  if (!platform) {
    std::printf("no display\n");
    return 1;
  }
  auto& loop = platform->mainLoop();
  loop.runUntil([] { return false; }, 0.2);
  long restKb = bench::statusKilobytes("VmRSS");
  auto picker = LumoImagePickerController::initImagePicker();
  picker->maximumImagesCount = 4;
  platform->screens().presentViewController(picker, false, nullptr);
  auto& albums = static_cast<LumoAlbumPickerController&>(*picker->viewControllers().front());
  auto listStart = Clock::now();
  if (!loop.runUntil([&] { return albums.assetGroups.size() == 1 && albums.title() == "Select an Album"; }, 60)) return 1;
  double listed = secondsSince(listStart);
  loop.runUntil([] { return false; }, 0.2);
  auto start = Clock::now();
  albums.didSelectRowAtIndexPath({0, 0});
  GtkLayout* layout = nullptr;
  bool drawn = loop.runUntil([&] {
    GtkWindow* window = pickerWindow();
    layout = window ? findLayout(GTK_WIDGET(window)) : nullptr;
    return layout && picker->topViewController()->title() == "Pick Photos" && screenDrawn(layout, kFirstScreenRows);
  }, 60);
  double firstScreen = secondsSince(start);
  if (!drawn) return 1;
  std::printf("listed %.4f first-screen %.4f\n", listed, firstScreen);
  if (!scroll) return 0;
  GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(layout));
  long peakKb = bench::statusKilobytes("VmRSS");
  for (double value = gtk_adjustment_get_value(adjustment); value > 0;) {
    value = std::max(0.0, value - gtk_adjustment_get_page_size(adjustment));
    gtk_adjustment_set_value(adjustment, value);
    if (!loop.runUntil([&] { return screenDrawn(layout, 0); }, 30)) {
      std::printf("the screen at %.0f was not drawn within 30 s\n", value);
      return 1;
    }
    peakKb = std::max(peakKb, bench::statusKilobytes("VmRSS"));
  }
  std::printf("rest-kb %ld peak-kb %ld\n", restKb, peakKb);
  return 0;
}

// The seconds the program took to end, -1 when it failed; its output in `output`.
double runCommand(const std::vector<std::string>& words, std::string* output = nullptr) {
  auto start = Clock::now();
  Captured run = capture(words);
  double seconds = secondsSince(start);
  if (output) *output = run.out;
  return run.ok ? seconds : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  fs::path self = fs::canonical("/proc/self/exe");
  if (argc == 3 && std::string(argv[1]) == "--round") return oneRound(argv[2], false);
  if (argc == 3 && std::string(argv[1]) == "--scroll") return oneRound(argv[2], true);

  fs::path scratch = fs::temp_directory_path() / ("vyr-bench-grid-" + std::to_string(::getpid()));
  fs::path home = scratch / "home";
  fs::path pictures = home / "Pictures";
  fs::create_directories(home / ".config");
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  std::unique_ptr<gtk::VirtualDisplay> display;
  if (!gtk::displayNamed()) {
    auto started = gtk::VirtualDisplay::start(1280, 1024);
    if (!started) {
      std::fprintf(stderr, "no virtual display: %s\n", started.error().c_str());
      return 1;
    }
    display = std::move(*started);
  }
  int status = 0;
  std::printf("writing %d photos of 12 MP into %s\n", kPhotos, pictures.c_str());
  std::fflush(stdout);
  std::string script = std::string(VYR_SOURCE_DIR) + "/scripts/make-photo-fixtures.sh";
  if (runCommand({"bash", script, "--library", pictures.string(), std::to_string(kPhotos)}) < 0) {
    std::fprintf(stderr, "the fixtures script failed\n");
    status = 1;
  }
  // The grid lists newest first and opens at its last row: the first screen is the 40 oldest.
  std::vector<std::string> vips = {"vipsthumbnail", "-s", "150", "-o", (scratch / "vips" / "%s.jpg").string()};
  for (int i = kPhotos - static_cast<int>(kFirstScreenRows) * 4 + 1; i <= kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
    vips.push_back((pictures / name).string());
  }
  fs::create_directories(scratch / "vips");
  std::vector<double> ratios, grids, vipsTimes;
  for (int round = 0; status == 0 && round <= kRounds; ++round) {
    double v = runCommand(vips);
    std::string out;
    double whole = runCommand({self.string(), "--round", scratch.string()}, &out);
    double listed = 0, grid = 0;
    if (v < 0 || whole < 0 || std::sscanf(out.c_str(), "listed %lf first-screen %lf", &listed, &grid) != 2) {
      std::fprintf(stderr, "round %d failed (vipsthumbnail %.3f s, grid: %s)\n", round, v, out.c_str());
      status = 1;
      break;
    }
    if (round == 0) continue;  // a warm-up
    std::printf("round %d: grid's first screen %.3f s (album listed in %.3f s before), vipsthumbnail %.3f s, ratio %.2f\n",
                round, grid, listed, v, grid / v);
    grids.push_back(grid);
    vipsTimes.push_back(v);
    ratios.push_back(grid / v);
  }
  long restKb = 0, peakKb = 0;
  if (status == 0) {
    std::string out;
    if (runCommand({self.string(), "--scroll", scratch.string()}, &out) < 0 ||
        std::sscanf(out.substr(out.find("rest-kb")).c_str(), "rest-kb %ld peak-kb %ld", &restKb, &peakKb) != 2) {
      std::fprintf(stderr, "the scrolling run failed: %s\n", out.c_str());
      status = 1;
    }
  }
  fs::remove_all(scratch);
  if (status != 0) return status;
  double ratio = median(ratios);
  double growthMb = (peakKb - restKb) / 1024.0;
  std::printf("first screen of 40 thumbnails: grid %.3f s, vipsthumbnail %.3f s (medians of %d rounds); ratio %.2f (median of the pairs; target at most 1.5): %s\n",
              median(grids), median(vipsTimes), kRounds, ratio, ratio <= 1.5 ? "holds" : "DOES NOT HOLD");
  std::printf("resident memory scrolling through %d photos: %.1f MB above the %.1f MB at rest (target at most 150 MB): %s\n",
              kPhotos, growthMb, restKb / 1024.0, growthMb <= 150 ? "holds" : "DOES NOT HOLD");
  return 0;
}
