/*
 * Converts between PNG bytes, which hold straight colour values, and the premultiplied 32-bit
 * pixels of Bitmap. Probing and decoding both start with an ImageReader, which parses the header
 * and releases libpng's state when it leaves scope; only decoding goes on to read pixels. Both
 * check the size limits before anything is allocated for the pixels. Encoding first scans the
 * alpha values to choose between RGB and RGBA.
 */
#include <png.h>

#include <vector>

#include "media/CodecFormats.h"

namespace vyr::media {
namespace {

// libpng's simplified interface keeps its error handling (setjmp) inside the library.
struct ImageReader {
  png_image image{};
  explicit ImageReader(std::span<const std::uint8_t> bytes) {
    // libpng compares this field with its own version and refuses the image when they differ, so
    // it must be set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    began = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
  }
  ~ImageReader() { png_image_free(&image); }
  // A copy would hold the same libpng state pointer, and both destructors would free it.
  ImageReader(const ImageReader&) = delete;
  ImageReader& operator=(const ImageReader&) = delete;
  std::string failure(const char* what) const { return std::string(what) + ": " + image.message; }
  bool began = false;
};

// Undoes premultiplication, rounding to nearest: 64 at alpha 128 gives (64 * 255 + 64) / 128 =
// 128. Alpha 0 is answered with 0 to avoid dividing by zero. A channel must not exceed its alpha,
// or the result would leave 8 bits.
std::uint8_t unpremultiplied(std::uint32_t channel, std::uint32_t alpha) {
  return static_cast<std::uint8_t>(alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha);
}

}  // namespace

Expected<PictureInfo> probePng(std::span<const std::uint8_t> bytes) {
  ImageReader reader(bytes);
  if (!reader.began) return fail(reader.failure("unreadable PNG header"));
  // Tested on libpng's unsigned values, before they are narrowed to int.
  if (!Bitmap::fits(reader.image.width, reader.image.height)) return fail("PNG picture too large");
  return PictureInfo{PictureFormat::Png, static_cast<int>(reader.image.width), static_cast<int>(reader.image.height),
                     ImageOrientation::Up};
}

Expected<Picture> decodePng(std::span<const std::uint8_t> bytes) {
  ImageReader reader(bytes);
  if (!reader.began) return fail(reader.failure("unreadable PNG header"));
  if (!Bitmap::fits(reader.image.width, reader.image.height)) return fail("PNG picture too large");
  auto bitmap = Bitmap::create(static_cast<int>(reader.image.width), static_cast<int>(reader.image.height));
  // Must be set before PNG_IMAGE_SIZE and the final read, since both go by it; libpng then
  // converts other PNG colour types to four bytes per pixel.
  reader.image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(reader.image));
  // A row stride of 0 means tightly packed rows. No background colour is needed because the format
  // keeps alpha.
  if (!png_image_finish_read(&reader.image, nullptr, rgba.data(), 0, nullptr)) {
    return fail(reader.failure("corrupt PNG data"));
  }
  std::uint32_t* out = bitmap->data();
  for (std::size_t i = 0, n = rgba.size() / 4; i < n; ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    out[i] = premultipliedPixel(p[0], p[1], p[2], p[3]);
  }
  return Picture(std::move(*bitmap));
}

std::optional<Bytes> encodePngBitmap(const Bitmap& bitmap) {
  const std::uint32_t* in = bitmap.data();
  std::size_t count = static_cast<std::size_t>(bitmap.width()) * bitmap.height();
  bool opaque = true;
  // Stops at the first pixel that is not fully opaque.
  for (std::size_t i = 0; i < count && opaque; ++i) opaque = (in[i] >> 24) == 255;
  // An opaque picture needs no alpha channel; leaving it out makes the file a quarter smaller.
  int channels = opaque ? 3 : 4;
  std::vector<std::uint8_t> straight(count * channels);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t px = in[i], a = px >> 24;
    std::uint8_t* p = &straight[i * channels];
    p[0] = unpremultiplied((px >> 16) & 0xFF, a);
    p[1] = unpremultiplied((px >> 8) & 0xFF, a);
    p[2] = unpremultiplied(px & 0xFF, a);
    if (!opaque) p[3] = static_cast<std::uint8_t>(a);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width());
  image.height = static_cast<png_uint_32>(bitmap.height());
  image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call writes into a buffer
  // of that size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(), 0, nullptr)) return std::nullopt;
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, straight.data(), 0, nullptr)) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace vyr::media
