#pragma once
// The scenario events of what the user does that the host sees: a gesture in the page, a
// navigation the page or the user starts, a press of an alert's button (see docs/scenarios.md).
// One writer (used by a session recording) and one reader (used by the player) for those with
// words.
#include <string>

#include "base/Expected.h"
#include "base/Url.h"
#include "platform/WebView.h"

namespace vyr::scenario {

inline constexpr const char* kPageTap = "page.tap";

// Where a navigation's user gesture comes from.
enum class NavigationGesture {
  None,    // the page's script starts it
  New,     // `user`: a click of the user starts it, a new gesture
  Latest,  // `gesture`: it comes from the user's latest gesture (the last page.tap's)
};
struct Navigation {
  Url url;
  platform::NavigationType type = platform::NavigationType::LinkClicked;
  bool frame = false;
  NavigationGesture gesture = NavigationGesture::None;
};
// navigate URL [link|form|back|reload|resubmit|other] [frame] [user|gesture]
std::string writeNavigation(const Navigation& navigation);
Expected<Navigation> readNavigation(const std::string& rest);

// alert.press INDEX (from 0)
std::string writeAlertPress(long index);
Expected<long> readAlertPress(const std::string& rest);

}  // namespace vyr::scenario
