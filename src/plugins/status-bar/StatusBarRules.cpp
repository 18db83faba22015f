#include "plugins/status-bar/StatusBarRules.h"

#include <array>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"

namespace vyr {

platform::Rect invertFrameIfNeeded(platform::Rect frame, int orientation) {
  bool landscape = orientation == 3 || orientation == 4;
  if (landscape && frame.width < frame.height) return {0, 0, frame.height, frame.width};
  return frame;
}

platform::Rect webViewFrame(platform::Rect containerBounds, double barHeight, bool overlaysWebView) {
  if (overlaysWebView) return containerBounds;
  return {containerBounds.x, containerBounds.y + barHeight, containerBounds.width, containerBounds.height - barHeight};
}

namespace {

constexpr double kThird = 1.0 / 3, kTwoThirds = 2.0 / 3;
// The platform's named colours.
constexpr std::array<std::pair<std::string_view, platform::Color>, 15> kNamedColors{{
    {"black", {0, 0, 0, 1}},
    {"darkGray", {kThird, kThird, kThird, 1}},
    {"lightGray", {kTwoThirds, kTwoThirds, kTwoThirds, 1}},
    {"white", {1, 1, 1, 1}},
    {"gray", {0.5, 0.5, 0.5, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 1, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"orange", {1, 0.5, 0, 1}},
    {"purple", {0.5, 0, 0.5, 1}},
    {"brown", {0.6, 0.4, 0.2, 1}},
    {"clear", {0, 0, 0, 0}},
}};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<platform::Color> colorNamed(std::string_view name) {
  for (const auto& [known, color] : kNamedColors)
    if (known == name) return color;
  return std::nullopt;
}

std::string_view colorNames() {
  return "black, darkGray, lightGray, white, gray, red, green, blue, cyan, yellow, magenta, orange, purple, brown, clear";
}

Expected<platform::Color> colorFromHexString(std::string_view text) {
  auto reason = [&] { return format("\"%@\" is no colour: give \"#\" and six hexadecimal digits (#RRGGBB)", {std::string(text)}); };
  if (text.size() != 7 || text[0] != '#') return fail(reason());
  unsigned rgb = 0;
  for (char c : text.substr(1)) {
    int digit = hexDigit(c);
    if (digit < 0) return fail(reason());
    rgb = rgb << 4 | static_cast<unsigned>(digit);
  }
  return platform::Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

std::optional<platform::StatusBarStyle> styleNamed(std::string_view name) {
  std::string lower = toLower(name);
  if (lower == "default") return platform::StatusBarStyle::Default;
  if (lower == "lightcontent" || lower == "blacktranslucent") return platform::StatusBarStyle::LightContent;
  if (lower == "blackopaque") return platform::StatusBarStyle::BlackOpaque;
  return std::nullopt;
}

}  // namespace vyr
