#include <libexif/exif-data.h>

#include <algorithm>
#include <memory>

#include "media/CodecFormats.h"
#include "media/JpegSegments.h"

namespace vyr::media {

ImageOrientation exifBlockOrientation(std::span<const std::uint8_t> block) {
  // The library reads an Exif block with its "Exif" prefix, as JPEG files carry it.
  static constexpr std::uint8_t kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
  Bytes prefixed;
  if (block.size() < sizeof kPrefix || !std::equal(std::begin(kPrefix), std::end(kPrefix), block.begin())) {
    prefixed.assign(std::begin(kPrefix), std::end(kPrefix));
    prefixed.insert(prefixed.end(), block.begin(), block.end());
    block = prefixed;
  }
  std::unique_ptr<ExifData, void (*)(ExifData*)> data(exif_data_new(), exif_data_unref);
  if (!data) return ImageOrientation::Up;
  // Read what the file says; the library's fixing-up to the standard would add entries.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), block.data(), static_cast<unsigned int>(block.size()));
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2) {
    return ImageOrientation::Up;
  }
  return orientationFromExif(exif_get_short(entry->data, exif_data_get_byte_order(data.get())));
}

ImageOrientation exifOrientation(std::span<const std::uint8_t> jpeg) {
  auto payload = exifPayload(jpeg);
  return payload ? exifBlockOrientation(*payload) : ImageOrientation::Up;
}

}  // namespace vyr::media
