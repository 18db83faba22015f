// Random bytes as a picture file: either a picture whose header agrees with it, or a failure
// with a reason, whichever format (JPEG, PNG, WebP, HEIF) its bytes begin like. Seeded with
// pictures of each format from tests/fixtures.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "media/PictureCodec.h"

using namespace vyr::media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  int shrink = size > 0 ? 1 << (data[size - 1] & 3) : 1;
  auto info = probePicture(bytes);
  auto picture = decodePicture(bytes, {shrink});
  if (!picture) {
    if (picture.error().empty()) std::abort();
    return 0;
  }
  // A decoded picture always had a readable header that names its size and tag.
  if (!info) std::abort();
  const Bitmap& bitmap = picture->bitmap();
  int expectedWidth = info->format == PictureFormat::Jpeg ? (info->pixelWidth + shrink - 1) / shrink : info->pixelWidth;
  if (bitmap.width() != expectedWidth || picture->orientation() != info->orientation) std::abort();
  volatile std::uint32_t last = bitmap.pixel(bitmap.width() - 1, bitmap.height() - 1);
  (void)last;
  return 0;
}
