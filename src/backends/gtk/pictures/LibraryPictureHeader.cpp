#include "backends/gtk/pictures/LibraryPictureHeader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "backends/gtk/pictures/ExifCaptureDate.h"
#include "base/Value.h"
#include "media/HeifLibrary.h"

namespace vyr::gtk {
namespace {

// HEIF files are read with their own library, which reads the boxes and decodes nothing: the
// toolkit's loader for them decodes the whole picture just to tell its size.
Expected<LibraryPictureHeader> heifHeader(const media::HeifLibrary& heif, const std::filesystem::path& file,
                                         std::span<const std::uint8_t> start) {
  heif_brand2 brand = heif.readMainBrand(start.data(), static_cast<int>(start.size()));
  if (brand == heif_fourcc('a', 'v', 'i', 'f') || brand == heif_fourcc('a', 'v', 'i', 's'))
    return fail("an AVIF picture, which the library does not take");
  std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif.contextAlloc(), heif.contextFree);
  heif_image_handle* primary = nullptr;
  if (!context || heif.contextReadFromFile(context.get(), file.c_str(), nullptr).code != heif_error_Ok ||
      heif.contextGetPrimaryImageHandle(context.get(), &primary).code != heif_error_Ok)
    return fail("not a readable HEIF picture");
  std::unique_ptr<const heif_image_handle, void (*)(const heif_image_handle*)> handle(primary, heif.imageHandleRelease);
  bool hevc = brand == heif_fourcc('h', 'e', 'i', 'c') || brand == heif_fourcc('h', 'e', 'i', 'x');
  // The size once its rotation is applied, as it decodes.
  LibraryPictureHeader header{hevc ? "image/heic" : "image/heif", hevc ? "HEIC" : "HEIF",
                              heif.imageHandleGetWidth(primary), heif.imageHandleGetHeight(primary), std::nullopt, 1};
  heif_item_id exif = 0;
  if (heif.imageHandleGetListOfMetadataBlockIds(primary, "Exif", &exif, 1) == 1) {
    // The block begins with the offset of its TIFF structure; a date sits in its first 64 KB.
    Bytes block(heif.imageHandleGetMetadataSize(primary, exif));
    if (block.size() >= 4 && block.size() <= 64 * 1024 &&
        heif.imageHandleGetMetadata(primary, exif, block.data()).code == heif_error_Ok) {
      std::size_t offset = std::size_t{block[0]} << 24 | block[1] << 16 | block[2] << 8 | block[3];
      if (offset <= block.size() - 4) header.taken = exifBlockCaptureTime(std::span(block).subspan(4 + offset));
    }
  }
  return header;
}

// A PNG file's size is in its first chunk. The toolkit's loader would read on to the pixel data
// before it tells the size, inflating every compressed text chunk on the way.
Expected<LibraryPictureHeader> pngHeader(std::span<const std::uint8_t> start) {
  auto word = [&](std::size_t at) {
    return std::uint32_t{start[at]} << 24 | std::uint32_t{start[at + 1]} << 16 | std::uint32_t{start[at + 2]} << 8 | start[at + 3];
  };
  static constexpr std::uint8_t kHeaderChunk[] = {'I', 'H', 'D', 'R'};
  if (start.size() < 24 || !std::equal(std::begin(kHeaderChunk), std::end(kHeaderChunk), start.begin() + 12))
    return fail("not a readable PNG picture");
  std::uint32_t width = word(16), height = word(20);
  if (width > INT32_MAX || height > INT32_MAX) return fail("too large a PNG picture");
  return LibraryPictureHeader{"image/png", "PNG", static_cast<int>(width), static_cast<int>(height), std::nullopt, 1};
}

struct PixbufKind {
  const char* name;  // the toolkit's name of its loader
  const char* mimeType;
  const char* extension;
};
constexpr PixbufKind kPixbufKinds[] = {
    {"jpeg", "image/jpeg", "JPG"}, {"webp", "image/webp", "WEBP"}};

// JPEG and WebP through the toolkit's loaders, which stop at the header.
Expected<LibraryPictureHeader> pixbufHeader(const std::filesystem::path& file, std::span<const std::uint8_t> start) {
  LibraryPictureHeader header;
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(file.c_str(), &header.width, &header.height);
  if (!format) return fail("not a picture");
  gchar* name = gdk_pixbuf_format_get_name(format);
  std::string loader = name ? name : "";
  g_free(name);
  auto kind = std::find_if(std::begin(kPixbufKinds), std::end(kPixbufKinds),
                           [&](const PixbufKind& k) { return loader == k.name; });
  if (kind == std::end(kPixbufKinds)) return fail("a " + loader + " picture, which the library does not take");
  // An animation is no photo: the pictures' decoder refuses it, so it is not listed either.
  static constexpr std::uint8_t kExtended[] = {'V', 'P', '8', 'X'};
  constexpr std::uint8_t kAnimationFlag = 0x02;
  if (loader == "webp" && start.size() > 20 && std::equal(std::begin(kExtended), std::end(kExtended), start.begin() + 12) &&
      (start[20] & kAnimationFlag))
    return fail("an animated WebP picture, which the library does not take");
  header.mimeType = kind->mimeType;
  header.extension = kind->extension;
  if (loader == "jpeg") header.taken = exifCaptureTime(start);
  if (loader == "webp")
    if (auto block = webpExifBlock(start)) {
      header.taken = exifBlockCaptureTime(*block);
      header.exifOrientation = exifBlockOrientation(*block).value_or(1);
    }
  return header;
}

}  // namespace

Expected<LibraryPictureHeader> readLibraryPictureHeader(const std::filesystem::path& file,
                                                        std::span<const std::uint8_t> start) {
  // Only a file that begins as the format's family does is worth opening the library for.
  const media::HeifLibrary* heif = media::beginsWithFileTypeBox(start) ? media::heifLibrary() : nullptr;
  auto kind = heif ? heif->checkFiletype(start.data(), static_cast<int>(std::min<std::size_t>(start.size(), 1 << 16)))
                   : heif_filetype_no;
  bool isHeif = kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
  static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  bool png = start.size() >= sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), start.begin());
  if (isHeif) return heifHeader(*heif, file, start);
  return png ? pngHeader(start) : pixbufHeader(file, start);
}

}  // namespace vyr::gtk
