/*
 * Picks the JPEG or PNG codec from a file's leading bytes and passes the work on to it. Decoding
 * keeps the stored pixels and the orientation tag apart, whereas encoding first draws a tagged
 * picture upright, so a round trip can swap the sides and lose the tag. Reading reports failure
 * with a message, writing with an empty result.
 */
#include "media/PictureCodec.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "media/Canvas.h"
#include "media/CodecFormats.h"

namespace vyr::media {
namespace {

// Goes by content, so a wrong file extension does no harm. The size checks come before the reads,
// and empty input matches neither format.
std::optional<PictureFormat> sniff(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureFormat::Jpeg;
  if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) {
    return PictureFormat::Png;
  }
  return std::nullopt;
}

constexpr const char* kNotAPicture = "not a JPEG or PNG picture";

// The displayed picture as an upright bitmap: the tag applied in full, mirroring included.
std::shared_ptr<const Bitmap> uprightBitmap(const Picture& picture) {
  // An upright picture hands over its own bitmap, which saves a drawing pass and a copy.
  if (picture.orientation() == ImageOrientation::Up) return picture.sharedBitmap();
  Size shown = picture.size();
  auto canvas = Canvas::open(shown);
  if (!canvas) return nullptr;
  canvas->drawInRect(picture, {0, 0, shown.width, shown.height});
  auto drawn = canvas->finish();
  return drawn ? drawn->sharedBitmap() : nullptr;
}

}  // namespace

Size PictureInfo::displayedSize() const {
  double w = pixelWidth, h = pixelHeight;
  return swapsSides(orientation) ? Size{h, w} : Size{w, h};
}

// Tries the strongest shrink first and compares displayed sides, since that is how the needed size
// is given. A 4000 by 3000 JPEG needed at 500 by 375 gives 8; needed at 501 by 375 it gives 4, as
// 500 no longer covers the width.
int largestShrinkCovering(const PictureInfo& info, Size needed) {
  if (info.format != PictureFormat::Jpeg) return 1;
  Size shown = info.displayedSize();
  for (int shrink : {8, 4, 2}) {
    // The decoder rounds shrunk sides up.
    double w = std::ceil(shown.width / shrink), h = std::ceil(shown.height / shrink);
    if (w >= needed.width && h >= needed.height) return shrink;
  }
  return 1;
}

Expected<PictureInfo> probePicture(std::span<const std::uint8_t> bytes) {
  auto format = sniff(bytes);
  if (!format) return fail(kNotAPicture);
  return *format == PictureFormat::Jpeg ? probeJpeg(bytes) : probePng(bytes);
}

Expected<Picture> decodePicture(std::span<const std::uint8_t> bytes, DecodeOptions options) {
  // Checked before the format is known, so a bad shrink is refused for PNG files too, although
  // they ignore the value.
  if (options.shrink != 1 && options.shrink != 2 && options.shrink != 4 && options.shrink != 8) {
    return fail("shrink must be 1, 2, 4 or 8");
  }
  auto format = sniff(bytes);
  if (!format) return fail(kNotAPicture);
  return *format == PictureFormat::Jpeg ? decodeJpeg(bytes, options.shrink) : decodePng(bytes);
}

Expected<Picture> decodePictureFile(const std::filesystem::path& path, DecodeOptions options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open " + path.string());
  // The extra parentheses keep this from being parsed as a function declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("cannot read " + path.string());
  return decodePicture(bytes, options);
}

int jpegQualityPercent(double quality) {
  if (!(quality > 0)) return 1;  // also NaN
  // Capping at 1.0 before multiplying keeps huge or infinite values out of the integer conversion.
  // The lower clamp catches small qualities: 0.004 rounds to 0 and becomes 1.
  return std::clamp(static_cast<int>(std::lround(std::min(quality, 1.0) * 100)), 1, 100);
}

std::optional<Bytes> encodeJpeg(const Picture& picture, double quality) {
  auto bitmap = uprightBitmap(picture);
  if (!bitmap) return std::nullopt;
  return encodeJpegBitmap(*bitmap, jpegQualityPercent(quality));
}

std::optional<Bytes> encodePng(const Picture& picture) {
  auto bitmap = uprightBitmap(picture);
  if (!bitmap) return std::nullopt;
  return encodePngBitmap(*bitmap);
}

}  // namespace vyr::media
