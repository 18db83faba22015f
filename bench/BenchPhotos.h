#pragma once
// A camera photo for the picture benchmarks: 4000x3000, tagged "right" as a phone held upright
// tags it, with sensor-like noise so that the file has a camera's entropy (a few megabytes)
// rather than a flat gradient's.
#include <algorithm>
#include <random>

#include "media/JpegProperties.h"
#include "media/PictureCodec.h"

namespace vyr::bench {

inline Bytes cameraPhoto() {
  using namespace media;
  const int w = 4000, h = 3000;
  Bitmap bitmap = *Bitmap::create(w, h);
  std::minstd_rand noise(42);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int n = static_cast<int>(noise() % 25) - 12;
      auto c = [n](int v) { return static_cast<std::uint8_t>(std::clamp(v + n, 0, 255)); };
      bitmap.setPixel(x, y, premultipliedPixel(c(60 + 150 * x / w), c(90 + 120 * y / h), c(200 - 100 * (x + y) / (w + h))));
    }
  }
  return *jpegWithProperties(*encodeJpeg(Picture(std::move(bitmap)), 0.92), {{"Orientation", 6}});
}

}  // namespace vyr::bench
