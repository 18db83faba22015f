#pragma once

namespace vyr::platform {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Whether the point lies in the rectangle: its left and top edges belong to it, its right and
// bottom edges do not.
inline bool rectContainsPoint(const Rect& rect, Point point) {
  return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const Color&) const = default;
  static Color black() { return {0, 0, 0, 1}; }
};

}  // namespace vyr::platform
