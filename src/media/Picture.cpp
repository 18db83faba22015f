/*
 * Holds the orientation mapping, the limits on bitmap size and the sharing of pixels between
 * pictures. Bitmap::create checks the limits before the private constructor allocates, and a
 * Picture then takes the bitmap over as shared constant data. The orientation stays a tag beside
 * the pixels: it changes the reported size, not the bitmap.
 */
#include "media/Picture.h"

namespace vyr::media {

bool swapsSides(ImageOrientation orientation) {
  switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
      return true;
    default:
      return false;
  }
}

// Exif numbers in the order of their meaning: 1 upright, 2 mirrored, 3 half turn, 4 flipped,
// 5 transposed, 6 quarter clockwise, 7 transverse, 8 quarter anticlockwise.
namespace {
// The index is the Exif number minus one, and both conversions rely on this order. The enum's own
// numbers differ: Down is 1 there but 3 in Exif.
constexpr ImageOrientation kByExif[] = {
    ImageOrientation::Up,           ImageOrientation::UpMirrored,    ImageOrientation::Down,
    ImageOrientation::DownMirrored, ImageOrientation::LeftMirrored,  ImageOrientation::Right,
    ImageOrientation::RightMirrored, ImageOrientation::Left,
};
}  // namespace

ImageOrientation orientationFromExif(int exifValue) {
  if (exifValue < 1 || exifValue > 8) return ImageOrientation::Up;
  return kByExif[exifValue - 1];
}

int exifFromOrientation(ImageOrientation orientation) {
  for (int i = 0; i < 8; ++i) {
    if (kByExif[i] == orientation) return i + 1;
  }
  return 1;
}

bool Bitmap::fits(std::int64_t width, std::int64_t height) {
  // The sides are checked first, which keeps the product far from overflow. Both limits matter:
  // 10000 by 7000 passes on its sides but exceeds the 67108864 pixels allowed, while 8192 by 8192
  // just fits.
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

std::optional<Bitmap> Bitmap::create(int width, int height) {
  if (!fits(width, height)) return std::nullopt;
  return Bitmap(width, height);
}

Bitmap::Bitmap(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 0) {}

std::uint32_t premultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  // Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 gives 25727 / 255, so
  // 100. Alpha 255 leaves the component unchanged.
  auto times = [alpha](std::uint8_t c) { return static_cast<std::uint32_t>((c * alpha + 127) / 255); };
  return (std::uint32_t{alpha} << 24) | (times(red) << 16) | (times(green) << 8) | times(blue);
}

Picture::Picture(Bitmap bitmap, ImageOrientation orientation)
    : bitmap_(std::make_shared<const Bitmap>(std::move(bitmap))), orientation_(orientation) {}

Picture::Picture(std::shared_ptr<const Bitmap> bitmap, ImageOrientation orientation)
    : bitmap_(std::move(bitmap)), orientation_(orientation) {}

Size Picture::size() const {
  double w = bitmap_->width(), h = bitmap_->height();
  return swapsSides(orientation_) ? Size{h, w} : Size{w, h};
}

bool Picture::operator==(const Picture& other) const {
  // Pictures sharing one bitmap compare equal without a walk over the pixels.
  return orientation_ == other.orientation_ && (bitmap_ == other.bitmap_ || *bitmap_ == *other.bitmap_);
}

}  // namespace vyr::media
