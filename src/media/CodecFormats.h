#pragma once
// The per-format halves of PictureCodec.h; the format is already known from the signature.
#include <cstdint>
#include <optional>
#include <span>

#include "base/Value.h"
#include "base/Expected.h"
#include "media/PictureCodec.h"

namespace vyr::media {

Expected<PictureInfo> probeJpeg(std::span<const std::uint8_t> bytes);
Expected<Picture> decodeJpeg(std::span<const std::uint8_t> bytes, int shrink);
std::optional<Bytes> encodeJpegBitmap(const Bitmap& bitmap, int qualityPercent);

Expected<PictureInfo> probePng(std::span<const std::uint8_t> bytes);
Expected<Picture> decodePng(std::span<const std::uint8_t> bytes);
std::optional<Bytes> encodePngBitmap(const Bitmap& bitmap);

// The orientation that the file's Exif data gives, Up when it gives none.
ImageOrientation exifOrientation(std::span<const std::uint8_t> jpeg);

}  // namespace vyr::media
