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
// Fails for a JPEG file of more scans than a picture is given: a progressive decoder makes a pass
// over the whole picture for each, however few bytes each scan takes.
Expected<void> checkJpegScans(std::span<const std::uint8_t> bytes);

Expected<PictureInfo> probePng(std::span<const std::uint8_t> bytes);
Expected<Picture> decodePng(std::span<const std::uint8_t> bytes);
std::optional<Bytes> encodePngBitmap(const Bitmap& bitmap);

Expected<PictureInfo> probeWebp(std::span<const std::uint8_t> bytes);
Expected<Picture> decodeWebp(std::span<const std::uint8_t> bytes);

// A HEIF still picture (not the AV1-coded kind), as the library that reads them tells.
bool isHeif(std::span<const std::uint8_t> bytes);
Expected<PictureInfo> probeHeif(std::span<const std::uint8_t> bytes);
Expected<Picture> decodeHeif(std::span<const std::uint8_t> bytes);

// The orientation that the file's Exif data gives, Up when it gives none.
ImageOrientation exifOrientation(std::span<const std::uint8_t> jpeg);
// The orientation in an Exif block, with or without the "Exif" prefix; Up when it gives none.
ImageOrientation exifBlockOrientation(std::span<const std::uint8_t> block);

}  // namespace vyr::media
