#include <algorithm>
#include <memory>

#include "media/CodecFormats.h"
#include "media/HeifLibrary.h"

namespace vyr::media {
namespace {

// Only made once the library is open.
struct Deleters {
  void operator()(heif_context* c) const { heifLibrary()->contextFree(c); }
  void operator()(heif_image_handle* h) const { heifLibrary()->imageHandleRelease(h); }
  void operator()(heif_image* i) const { heifLibrary()->imageRelease(i); }
  void operator()(heif_decoding_options* o) const { heifLibrary()->decodingOptionsFree(o); }
};
template <typename T>
using Owned = std::unique_ptr<T, Deleters>;

struct Primary {
  Owned<heif_context> context;
  Owned<heif_image_handle> handle;
};

// The primary picture's handle; reading the boxes decodes no pixels.
Expected<Primary> openPrimary(std::span<const std::uint8_t> bytes) {
  const HeifLibrary* heif = heifLibrary();
  if (!heif) return fail("HEIF decoder unavailable");
  Primary primary{Owned<heif_context>(heif->contextAlloc()), nullptr};
  if (!primary.context) return fail("HEIF decoder unavailable");
  // The library's own bound on sides, so that it refuses larger pictures while reading the boxes.
  heif->contextSetMaximumImageSizeLimit(primary.context.get(), Bitmap::kMaxSide);
  heif_error error = heif->contextReadFromMemoryWithoutCopy(primary.context.get(), bytes.data(), bytes.size(), nullptr);
  if (error.code != heif_error_Ok) return fail(std::string("unreadable HEIF file: ") + error.message);
  heif_image_handle* handle = nullptr;
  error = heif->contextGetPrimaryImageHandle(primary.context.get(), &handle);
  primary.handle.reset(handle);
  if (error.code != heif_error_Ok) return fail(std::string("HEIF file without a picture: ") + error.message);
  // The size once the file's rotation and mirroring are applied, which decoding does.
  if (!Bitmap::fits(heif->imageHandleGetWidth(handle), heif->imageHandleGetHeight(handle)))
    return fail("HEIF picture too large");
  return primary;
}

}  // namespace

bool isHeif(std::span<const std::uint8_t> bytes) {
  // The library wants at least the file-type box's first twelve bytes to tell; other bytes
  // are no reason to open it.
  if (!beginsWithFileTypeBox(bytes)) return false;
  const HeifLibrary* heif = heifLibrary();
  if (!heif) return false;
  int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 16));
  if (heif->checkFiletype(bytes.data(), size) != heif_filetype_yes_supported) return false;
  heif_brand2 brand = heif->readMainBrand(bytes.data(), size);
  return brand != heif_fourcc('a', 'v', 'i', 'f') && brand != heif_fourcc('a', 'v', 'i', 's');
}

// The file's own transform boxes turn and mirror the picture while it decodes, and they are
// what the format shows it by: an Exif orientation inside says the same turn again (or, from
// some writers, a turn no viewer applies), so it is not applied on top.
Expected<PictureInfo> probeHeif(std::span<const std::uint8_t> bytes) {
  VYR_TRY_ASSIGN(Primary primary, openPrimary(bytes));
  const HeifLibrary* heif = heifLibrary();
  return PictureInfo{PictureFormat::Heif, heif->imageHandleGetWidth(primary.handle.get()),
                     heif->imageHandleGetHeight(primary.handle.get()), ImageOrientation::Up};
}

Expected<Picture> decodeHeif(std::span<const std::uint8_t> bytes) {
  VYR_TRY_ASSIGN(Primary primary, openPrimary(bytes));
  const HeifLibrary* heif = heifLibrary();
  Owned<heif_decoding_options> options(heif->decodingOptionsAlloc());
  if (!options) return fail("HEIF decoder unavailable");
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  heif_error error = heif->decodeImage(primary.handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                       options.get());
  Owned<heif_image> image(decoded);
  if (error.code != heif_error_Ok) return fail(std::string("corrupt HEIF data: ") + error.message);
  int width = heif->imageGetWidth(decoded, heif_channel_interleaved);
  int height = heif->imageGetHeight(decoded, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* rgba = heif->imageGetPlaneReadonly(decoded, heif_channel_interleaved, &stride);
  // The header's size was the one checked; a coded picture of another size is no answer to it.
  if (width != heif->imageHandleGetWidth(primary.handle.get()) || height != heif->imageHandleGetHeight(primary.handle.get()))
    return fail("corrupt HEIF data: the picture is not the size its header says");
  auto bitmap = Bitmap::create(width, height);
  if (!rgba || !bitmap) return fail("corrupt HEIF data: no picture decoded");
  bool premultiplied = heif->imageHandleIsPremultipliedAlpha(primary.handle.get());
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
