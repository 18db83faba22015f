#pragma once
// The status bar service's rules that need no screen: frames by orientation, where the web view
// lies beside the bar, and the colours and styles the page may name.
#include <optional>
#include <string_view>

#include "base/Expected.h"
#include "platform/Geometry.h"
#include "platform/StatusBar.h"

namespace vyr {

// A bar frame the platform gives in screen coordinates, turned into the interface's: in
// landscape (orientation 3 or 4) a frame narrower than high is at (0, 0) with its sides swapped.
platform::Rect invertFrameIfNeeded(platform::Rect frame, int orientation);

// The web view's frame in the container: all of its bounds while it lies under the bar, else the
// bounds below the bar. Taken from the bounds each time, so that no earlier frame is shrunk twice.
platform::Rect webViewFrame(platform::Rect containerBounds, double barHeight, bool overlaysWebView);

// The colours the page may name ("black", "darkGray", ... "clear"), exactly as written.
std::optional<platform::Color> colorNamed(std::string_view name);
// The names colorNamed knows, for messages.
std::string_view colorNames();

// "#" and six hexadecimal digits, red, green and blue; anything else fails with the reason.
Expected<platform::Color> colorFromHexString(std::string_view text);

// The four style names, without regard to case ("default", "lightContent", "blackTranslucent",
// "blackOpaque").
std::optional<platform::StatusBarStyle> styleNamed(std::string_view name);

}  // namespace vyr
