/*
 * Reads the orientation tag of a JPEG with libexif: the Exif payload is cut out, parsed, and its
 * entry checked before conversion. A missing payload or an unsuitable entry gives Up.
 */
#include <libexif/exif-data.h>

#include <memory>

#include "media/CodecFormats.h"
#include "media/JpegSegments.h"

namespace vyr::media {

ImageOrientation exifOrientation(std::span<const std::uint8_t> jpeg) {
  auto payload = exifPayload(jpeg);
  if (!payload) return ImageOrientation::Up;
  std::unique_ptr<ExifData, void (*)(ExifData*)> data(exif_data_new(), exif_data_unref);
  if (!data) return ImageOrientation::Up;
  // Read what the file says; the library's fixing-up to the standard would add entries.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), payload->data(), static_cast<unsigned int>(payload->size()));
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // The size check guarantees the two bytes that exif_get_short reads below.
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2) {
    return ImageOrientation::Up;
  }
  // The byte order comes from the file: bytes 00 06 mean 6 in big-endian data but 1536 in
  // little-endian.
  return orientationFromExif(exif_get_short(entry->data, exif_data_get_byte_order(data.get())));
}

}  // namespace vyr::media
