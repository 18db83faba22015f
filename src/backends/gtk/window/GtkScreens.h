#pragma once
// Screens over the app's window: each presented controller is a window of its own, drawn from
// what the controller holds (its title, its right bar button, the top of a navigation stack
// with a back button, a table's rows as a list) and redrawn when the controller says that
// changed: the header bar for a title, button or stack, the body for a stack or rows (a
// GtkTableView). Taps, selections and buttons reach the controllers as host events. A picture
// picker shows as a file chooser or the camera's capture window instead. A window made wider or
// narrower turns the screen it shows, as a phone turned would.
#include <memory>
#include <string>
#include <vector>

#include "backends/gtk/GtkForward.h"
#include "platform/Device.h"
#include "platform/Screens.h"

namespace vyr::gtk {

class GtkRunLoop;

class GtkScreens : public platform::Screens {
 public:
  GtkScreens(GtkRunLoop& loop, const platform::Device& device) : loop_(loop), device_(device) {}
  ~GtkScreens() override;
  // The app's window, which screens and alerts stand over; none before it is shown.
  static GtkWindow* appWindow();
  static void setAppWindow(GtkWidget* window);

  void presentViewController(std::shared_ptr<platform::ViewController> controller, bool animated, platform::Task completion) override;
  void dismissViewController(const platform::ViewController& controller, bool animated, platform::Task completion) override;
  std::unique_ptr<platform::TableView> createTableView(platform::TableViewController& controller) override;
  // A presented screen's view is its window's body, as the user sizes it.
  platform::Rect viewBounds(const platform::ViewController& controller) const override;
  // There is no status bar to hide here.
  void setNeedsStatusBarAppearanceUpdate(const platform::ViewController&) override {}
  void screenChanged(const platform::ViewController& controller) override;

 private:
  struct Shown {
    std::shared_ptr<platform::ViewController> controller;
    GtkWidget* window = nullptr;
    // A picture picker's file chooser, which draws itself.
    bool chooser = false;
    // What the window shows now, to tell what to draw again.
    const platform::ViewController* barTop = nullptr;
    std::size_t barDepth = 0;
    std::string barTitle;
    bool barButton = false;
    const platform::ViewController* bodyTop = nullptr;
    std::string bodyTitle;
    int bodyReloads = -1;
    platform::Rect bounds;  // of the body, as last laid out
  };
  // A change of the window's width turns the screen it shows (didRotateFromInterfaceOrientation).
  void followSize(Shown& shown);
  // Redraws, once after the changes of one event, what no longer shows its controller.
  void redrawSoon();
  void redrawChanged();
  void drawBar(Shown& shown);
  void drawBody(Shown& shown);
  GtkWidget* tableBody(platform::TableViewController& table);
  GtkRunLoop& loop_;
  const platform::Device& device_;
  std::vector<std::unique_ptr<Shown>> shown_;
  bool redrawPosted_ = false;
};

}  // namespace vyr::gtk
