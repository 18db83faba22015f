#pragma once
// What the web view's script sending (GtkWebViewScripts.cpp) and its replies to the page's
// messages (GtkWebViewMessages.cpp) share: the sizes that decide how scripts travel, and the
// text of a value the engine hands back.
#include <cstddef>
#include <string>

#include "backends/gtk/GtkForward.h"

namespace vyr::gtk {

// Plain scripts this long or longer are evaluated one by one rather than together; calls
// with arguments this long have them passed as a text of their own rather than within the
// calls' common text.
constexpr std::size_t kCombinedScriptLimit = 8192;
// The scripts of a turn go in calls of about this many bytes each: one call for a whole burst
// of long results would hold all of them in the engine at once and delay the first answers.
constexpr std::size_t kGroupLimit = 1u << 20;

// The value's text; empty for undefined and null.
std::string scriptValueText(JSCValue* value);

}  // namespace vyr::gtk
