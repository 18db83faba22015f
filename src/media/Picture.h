#pragma once
// A decoded picture: a premultiplied bitmap plus the orientation tag that says how the bitmap
// must be turned to be seen upright. Sizes are in points at scale 1, so points are pixels.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vyr::media {

// The platform's image orientation values, with their numbers.
enum class ImageOrientation : int {
  Up = 0,
  Down = 1,
  Left = 2,  // the bitmap is shown turned a quarter anticlockwise
  Right = 3,  // the bitmap is shown turned a quarter clockwise
  UpMirrored = 4,
  DownMirrored = 5,
  LeftMirrored = 6,
  RightMirrored = 7,
};

// True for the tags whose displayed size is the bitmap's size with width and height swapped.
bool swapsSides(ImageOrientation orientation);
// Exif orientation numbers 1 to 8; anything else reads as Up.
ImageOrientation orientationFromExif(int exifValue);
int exifFromOrientation(ImageOrientation orientation);

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// Pixels as cairo's ARGB32 holds them: one native-endian 32-bit word per pixel, alpha in the top
// byte, colours premultiplied by alpha; rows are contiguous (stride = width * 4).
class Bitmap {
 public:
  // Sides beyond this, or more pixels than kMaxPixels, are refused: the canvas library cannot
  // address them, and a hostile file must not make us allocate without bound.
  static constexpr int kMaxSide = 32767;
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

  // A transparent bitmap; none for sides below 1 or beyond the limits.
  static std::optional<Bitmap> create(int width, int height);
  static bool fits(std::int64_t width, std::int64_t height);

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }
  std::uint32_t* data() { return pixels_.data(); }
  const std::uint32_t* data() const { return pixels_.data(); }
  std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void setPixel(int x, int y, std::uint32_t argb) { pixels_[static_cast<std::size_t>(y) * width_ + x] = argb; }

  bool operator==(const Bitmap&) const = default;

 private:
  Bitmap(int width, int height);
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

// Premultiplied ARGB word from straight (non-premultiplied) components.
std::uint32_t premultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255);

// Pictures share their bitmap, which never changes once the picture holds it; every operation
// makes a new picture.
class Picture {
 public:
  explicit Picture(Bitmap bitmap, ImageOrientation orientation = ImageOrientation::Up);
  Picture(std::shared_ptr<const Bitmap> bitmap, ImageOrientation orientation);

  const Bitmap& bitmap() const { return *bitmap_; }
  const std::shared_ptr<const Bitmap>& sharedBitmap() const { return bitmap_; }
  ImageOrientation orientation() const { return orientation_; }
  // The displayed size: the bitmap's size, with the sides swapped for the quarter-turn tags.
  Size size() const;

  // Same tag and the same pixels.
  bool operator==(const Picture& other) const;

 private:
  std::shared_ptr<const Bitmap> bitmap_;
  ImageOrientation orientation_;
};

}  // namespace vyr::media
