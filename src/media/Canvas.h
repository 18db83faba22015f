#pragma once
// A bitmap canvas to draw pictures into: origin top left, y downward, transparent until drawn
// on, sizes in points at scale 1. Drawing resamples smoothly; drawing that only moves whole
// pixels (a quarter turn, a flip, an unscaled copy) copies them exactly.
#include <memory>
#include <optional>

#include "media/Picture.h"
#include "platform/Geometry.h"

namespace vyr::media {

class Canvas {
 public:
  // A side of s points gets s rounded down to whole pixels, at least one: a millionth of slack
  // absorbs floating-point noise (599.9999999 is 600), and rounding down means a drawing that
  // spans the canvas never leaves a half-covered last row or column. None for a side that is
  // not a positive finite number or exceeds the bitmap limits.
  static std::optional<Canvas> open(Size size);
  static int pixelsForPoints(double points);  // 0 when no canvas can have that side

  Canvas(Canvas&&) noexcept;
  Canvas& operator=(Canvas&&) noexcept;
  ~Canvas();

  // The current transform, applied to everything drawn afterwards, as the platform composes
  // it: each call acts before the earlier ones.
  void translate(double tx, double ty);
  void rotate(double angle);
  void scale(double sx, double sy);

  // The picture as displayed (its orientation tag applied), scaled to the rectangle.
  void drawInRect(const Picture& picture, const platform::Rect& rect);
  // The raw bitmap scaled to the rectangle, ignoring any tag, with the platform's bitmap
  // drawing convention: the bitmap's first row lands at the rectangle's larger y. In this
  // y-downward canvas that draws it upside down unless the transform flips y.
  void drawImage(const Bitmap& bitmap, const platform::Rect& rect);

  // Reads what was drawn as a new upright picture and closes the canvas; none when the
  // drawing failed (for example a transform that collapses the plane).
  [[nodiscard]] std::optional<Picture> finish();

 private:
  struct State;
  explicit Canvas(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vyr::media
