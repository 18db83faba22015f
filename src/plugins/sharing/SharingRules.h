#pragma once
// The sharing service's rules that need no platform: where the tablet sheet points, when a
// mail body is HTML, and the URL that hands a text to WhatsApp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace vyr {

// x, y, width and height from exactly four parts read as integers; the zero rectangle
// for any other count.
platform::Rect popupRectFromCoordinates(const std::vector<std::string>& parts);
// The rectangle at the bottom centre of a view: 400 by 400, its left edge 200 left of the middle.
platform::Rect defaultPopupRect(platform::Rect containerBounds);
std::vector<std::string> splitAtCommas(std::string_view text);

// Whether a body reads as HTML: a "<", one or more characters other than ">", then a ">".
bool looksLikeHtml(std::string_view body);

// The text handed over: the message (or nothing), then the URL after a blank; the URL alone
// when there is no message.
std::string whatsAppText(const std::optional<std::string>& message, const std::optional<std::string>& url);
// "whatsapp://send?text=" with every byte outside the unreserved set escaped, so that "#",
// "+", "&" and "=" reach the app as text.
std::string whatsAppSendUrl(std::string_view text);

}  // namespace vyr
