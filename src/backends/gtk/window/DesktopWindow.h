#pragma once
// The app's window as the desktop sees it: titled with the page's title (the app's name
// until the page has one), the app's icon (a built-in one when the app ships none usable),
// and the size and maximised state the user left it at, kept in the app's user defaults.
#include <optional>
#include <string>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "backends/gtk/window/AppIdentity.h"
#include "platform/UserDefaults.h"

namespace vyr::gtk {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(const WindowSize&) const = default;
};

// The size a window opens at: an explicit size wins, else the one saved at the last exit,
// else the configured one.
WindowSize openingSize(const platform::UserDefaults& defaults, const WindowSize& configured, bool explicitSize);
void saveWindowSize(platform::UserDefaults& defaults, const WindowSize& size);

class DesktopWindow {
 public:
  DesktopWindow(AppIdentity identity, platform::UserDefaults& defaults);
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Before the window first shows: name, icon, opening size; from then on its size is followed.
  void dress(GtkWindow* window, const WindowSize& opening);
  // The page's title, or none when it has none (the app's name shows then).
  void pageTitleChanged(const std::optional<std::string>& title);
  // Writes the size the window has now, for the next launch.
  void saveSize();
  const AppIdentity& identity() const { return identity_; }

 private:
  void followSize(int width, int height);
  void followMaximized(bool maximized);

  AppIdentity identity_;
  platform::UserDefaults& defaults_;
  Ref<GtkWindow> window_;
  WindowSize size_;
  SignalScope signals_;
};

}  // namespace vyr::gtk
