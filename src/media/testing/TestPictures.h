#pragma once
// Small pictures for the media tests, built pixel by pixel so that every expectation can be
// stated in pixels.
#include <cstdint>
#include <functional>

#include "media/Picture.h"

namespace vyr::media::test {

inline int red(std::uint32_t px) { return (px >> 16) & 0xFF; }
inline int green(std::uint32_t px) { return (px >> 8) & 0xFF; }
inline int blue(std::uint32_t px) { return px & 0xFF; }
inline int alpha(std::uint32_t px) { return px >> 24; }

inline Bitmap bitmapOf(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  Bitmap bitmap = *Bitmap::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, colour(x, y));
  }
  return bitmap;
}

// Every pixel names its own place: red 20 * x + 10, green 20 * y + 10 (up to 12 by 12).
inline Bitmap coordinateBitmap(int width, int height) {
  return bitmapOf(width, height, [](int x, int y) {
    return premultipliedPixel(static_cast<std::uint8_t>(20 * x + 10), static_cast<std::uint8_t>(20 * y + 10), 200);
  });
}
struct Place {
  int x, y;
  bool operator==(const Place&) const = default;
};
inline Place placeOf(std::uint32_t px) { return {(red(px) - 10) / 20, (green(px) - 10) / 20}; }

// A smooth, photo-like scene: gradients that a codec or resampler keeps within a few levels.
inline Bitmap gradientBitmap(int width, int height) {
  return bitmapOf(width, height, [=](int x, int y) {
    return premultipliedPixel(static_cast<std::uint8_t>(255 * x / width), static_cast<std::uint8_t>(255 * y / height),
                              static_cast<std::uint8_t>(128 + 100 * (x + y) / (width + height)));
  });
}

// The largest difference of any channel between two bitmaps of the same size.
inline int largestDifference(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      std::uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
      for (int shift : {0, 8, 16, 24}) {
        int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        worst = std::max(worst, d < 0 ? -d : d);
      }
    }
  }
  return worst;
}

}  // namespace vyr::media::test
