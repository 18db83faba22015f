#include <libheif/heif.h>

#include <algorithm>
#include <memory>

#include "media/CodecFormats.h"

namespace vyr::media {
namespace {

struct Deleters {
  void operator()(heif_context* c) const { heif_context_free(c); }
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
  void operator()(heif_image* i) const { heif_image_release(i); }
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
template <typename T>
using Owned = std::unique_ptr<T, Deleters>;

struct Primary {
  Owned<heif_context> context;
  Owned<heif_image_handle> handle;
};

// The primary picture's handle; reading the boxes decodes no pixels.
Expected<Primary> openPrimary(std::span<const std::uint8_t> bytes) {
  Primary primary{Owned<heif_context>(heif_context_alloc()), nullptr};
  if (!primary.context) return fail("HEIF decoder unavailable");
  // The library's own bound on sides, so that it refuses larger pictures while reading the boxes.
  heif_context_set_maximum_image_size_limit(primary.context.get(), Bitmap::kMaxSide);
  heif_error error = heif_context_read_from_memory_without_copy(primary.context.get(), bytes.data(), bytes.size(), nullptr);
  if (error.code != heif_error_Ok) return fail(std::string("unreadable HEIF file: ") + error.message);
  heif_image_handle* handle = nullptr;
  error = heif_context_get_primary_image_handle(primary.context.get(), &handle);
  primary.handle.reset(handle);
  if (error.code != heif_error_Ok) return fail(std::string("HEIF file without a picture: ") + error.message);
  // The size once the file's rotation and mirroring are applied, which decoding does.
  if (!Bitmap::fits(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)))
    return fail("HEIF picture too large");
  return primary;
}

}  // namespace

bool isHeif(std::span<const std::uint8_t> bytes) {
  // The library wants at least the file-type box's first twelve bytes to tell.
  if (bytes.size() < 12) return false;
  int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 16));
  if (heif_check_filetype(bytes.data(), size) != heif_filetype_yes_supported) return false;
  heif_brand2 brand = heif_read_main_brand(bytes.data(), size);
  return brand != heif_fourcc('a', 'v', 'i', 'f') && brand != heif_fourcc('a', 'v', 'i', 's');
}

// The file's own transform boxes turn and mirror the picture while it decodes, and they are
// what the format shows it by: an Exif orientation inside says the same turn again (or, from
// some writers, a turn no viewer applies), so it is not applied on top.
Expected<PictureInfo> probeHeif(std::span<const std::uint8_t> bytes) {
  VYR_TRY_ASSIGN(Primary primary, openPrimary(bytes));
  return PictureInfo{PictureFormat::Heif, heif_image_handle_get_width(primary.handle.get()),
                     heif_image_handle_get_height(primary.handle.get()), ImageOrientation::Up};
}

Expected<Picture> decodeHeif(std::span<const std::uint8_t> bytes) {
  VYR_TRY_ASSIGN(Primary primary, openPrimary(bytes));
  Owned<heif_decoding_options> options(heif_decoding_options_alloc());
  if (!options) return fail("HEIF decoder unavailable");
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  heif_error error = heif_decode_image(primary.handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                       options.get());
  Owned<heif_image> image(decoded);
  if (error.code != heif_error_Ok) return fail(std::string("corrupt HEIF data: ") + error.message);
  int width = heif_image_get_width(decoded, heif_channel_interleaved);
  int height = heif_image_get_height(decoded, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* rgba = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  // The header's size was the one checked; a coded picture of another size is no answer to it.
  if (width != heif_image_handle_get_width(primary.handle.get()) || height != heif_image_handle_get_height(primary.handle.get()))
    return fail("corrupt HEIF data: the picture is not the size its header says");
  auto bitmap = Bitmap::create(width, height);
  if (!rgba || !bitmap) return fail("corrupt HEIF data: no picture decoded");
  bool premultiplied = heif_image_handle_is_premultiplied_alpha(primary.handle.get());
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + x * 4;
      bitmap->setPixel(x, y, premultiplied ? (std::uint32_t{p[3]} << 24 | p[0] << 16 | p[1] << 8 | p[2])
                                           : premultipliedPixel(p[0], p[1], p[2], p[3]));
    }
  }
  return Picture(std::move(*bitmap));
}

}  // namespace vyr::media
