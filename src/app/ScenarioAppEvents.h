#pragma once
// The scenario events of the application's life, the keyboard, the status bar, opened URLs and
// the other programs on the device (see docs/scenarios.md): one writer (used by a session
// recording) and one reader (used by the player) for those with words; the others are their
// verb alone.
#include <optional>
#include <string>

#include "base/Expected.h"
#include "base/Url.h"

namespace vyr::scenario {

inline constexpr const char* kLaunch = "launch";
inline constexpr const char* kBackground = "app.background";
inline constexpr const char* kForeground = "app.foreground";
inline constexpr const char* kTerminate = "app.terminate";
inline constexpr const char* kMemoryWarning = "app.memory-warning";
inline constexpr const char* kKeyboardHide = "keyboard.hide";
inline constexpr const char* kStatusBarTap = "statusbar.tap";
// other-app.install SCHEME: a program that opens SCHEME URLs is on the device.
inline constexpr const char* kOtherAppInstall = "other-app.install";

// keyboard.show HEIGHT (points, above 0)
std::string writeKeyboardShow(double height);
Expected<double> readKeyboardShow(const std::string& rest);
// app.open-url [URL]: without a URL the platform handed none.
std::string writeOpenUrl(const std::optional<Url>& url);
Expected<std::optional<Url>> readOpenUrl(const std::string& rest);

}  // namespace vyr::scenario
