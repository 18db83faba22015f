#include "media/PictureCodec.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "media/Canvas.h"
#include "media/CodecFormats.h"
#include "media/HeifCodedSizes.h"
#include "media/PngStreams.h"

namespace vyr::media {
namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::span<const std::uint8_t> signature) {
  return bytes.size() >= at + signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin() + at);
}

bool isJpeg(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSoi[] = {0xFF, 0xD8, 0xFF};
  return startsWith(bytes, 0, kSoi);
}
bool isPng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return startsWith(bytes, 0, kPng);
}
bool isWebp(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kRiff[] = {'R', 'I', 'F', 'F'}, kWebp[] = {'W', 'E', 'B', 'P'};
  return startsWith(bytes, 0, kRiff) && startsWith(bytes, 8, kWebp);
}

// Each format once: how its files begin, its header, what bounds its decoding's cost beyond the
// header's own size, and its decoder. The format is told by the bytes, never by a file's name.
struct Codec {
  PictureFormat format;
  bool (*matches)(std::span<const std::uint8_t>);
  Expected<PictureInfo> (*probe)(std::span<const std::uint8_t>);
  Expected<void> (*checkCost)(std::span<const std::uint8_t>);
  Expected<Picture> (*decode)(std::span<const std::uint8_t>, int shrink);
};

constexpr Codec kCodecs[] = {
    {PictureFormat::Jpeg, isJpeg, probeJpeg, checkJpegScans, decodeJpeg},
    {PictureFormat::Png, isPng, probePng, checkPngStreams, [](std::span<const std::uint8_t> b, int) { return decodePng(b); }},
    // The decoder itself refuses a frame of another size than the file's canvas, before it
    // allocates for it.
    {PictureFormat::Webp, isWebp, probeWebp, [](std::span<const std::uint8_t>) { return Expected<void>(); },
     [](std::span<const std::uint8_t> b, int) { return decodeWebp(b); }},
    {PictureFormat::Heif, isHeif, probeHeif, checkHeifCodedSizes, [](std::span<const std::uint8_t> b, int) { return decodeHeif(b); }},
};

const Codec* codecOf(std::span<const std::uint8_t> bytes) {
  for (const Codec& codec : kCodecs)
    if (codec.matches(bytes)) return &codec;
  return nullptr;
}

constexpr const char* kNotAPicture = "not a JPEG, PNG, WebP or HEIF picture";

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

// The header, for a file that decoding would not cost far more than its header says. The check
// comes first: a library reading the header already inflates a PNG file's text chunks.
Expected<PictureInfo> admitted(const Codec& codec, std::span<const std::uint8_t> bytes) {
  VYR_TRY(codec.checkCost(bytes));
  return codec.probe(bytes);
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
  const Codec* codec = codecOf(bytes);
  if (!codec) return fail(kNotAPicture);
  return admitted(*codec, bytes);
}

Expected<Picture> decodePicture(std::span<const std::uint8_t> bytes, DecodeOptions options) {
  if (options.shrink != 1 && options.shrink != 2 && options.shrink != 4 && options.shrink != 8) {
    return fail("shrink must be 1, 2, 4 or 8");
  }
  const Codec* codec = codecOf(bytes);
  if (!codec) return fail(kNotAPicture);
  VYR_TRY(admitted(*codec, bytes));
  return codec->decode(bytes, options.shrink);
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
