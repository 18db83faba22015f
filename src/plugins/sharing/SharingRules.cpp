/*
 * Plain functions without shared state behind the popup rectangle, the HTML test and the WhatsApp
 * link. They work in pairs: splitAtCommas yields the parts for popupRectFromCoordinates, and
 * whatsAppText the text for whatsAppSendUrl.
 */
#include "plugins/sharing/SharingRules.h"

#include "base/Text.h"
#include "base/Url.h"

namespace vyr {

platform::Rect popupRectFromCoordinates(const std::vector<std::string>& parts) {
  if (parts.size() != 4) return {};
  auto number = [&](int i) { return static_cast<double>(textLongLongValue(parts[i])); };
  return {number(0), number(1), number(2), number(3)};
}

platform::Rect defaultPopupRect(platform::Rect containerBounds) {
  // The casts drop fractions: a width of 401 gives 0.5 and so a left edge of 0.
  return {static_cast<double>(static_cast<long long>(containerBounds.width * 0.5 - 200)),
          static_cast<double>(static_cast<long long>(containerBounds.height)), 400, 400};
}

std::vector<std::string> splitAtCommas(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    auto comma = text.find(',', start);
    // An empty text yields one empty part, never an empty list.
    parts.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

bool looksLikeHtml(std::string_view body) {
  for (std::size_t open = body.find('<'); open != std::string_view::npos; open = body.find('<', open + 1)) {
    // Only the character right after "<" must differ from ">", so "<<>" counts at its first "<"
    // while "<>" does not.
    if (open + 1 < body.size() && body[open + 1] != '>' && body.find('>', open + 1) != std::string_view::npos) return true;
  }
  return false;
}

std::string whatsAppText(const std::optional<std::string>& message, const std::optional<std::string>& url) {
  std::string text = message.value_or("");
  if (!url) return text;
  return text.empty() ? *url : text + " " + *url;
}

std::string whatsAppSendUrl(std::string_view text) { return "whatsapp://send?text=" + percentEscapeComponent(text); }

}  // namespace vyr
