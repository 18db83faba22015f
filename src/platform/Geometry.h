#pragma once

namespace vyr::platform {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const Color&) const = default;
  static Color black() { return {0, 0, 0, 1}; }
};

}  // namespace vyr::platform
