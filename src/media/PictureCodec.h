#pragma once
// Reading picture files (JPEG and WebP with their Exif orientation, PNG, HEIF with its own
// turns applied) and writing JPEG and PNG.
#include <cstdint>
#include <filesystem>
#include <span>

#include "base/Value.h"
#include "base/Expected.h"
#include "media/Picture.h"

namespace vyr::media {

enum class PictureFormat { Jpeg, Png, Webp, Heif };

// What a file's header says, without decoding its pixels.
struct PictureInfo {
  PictureFormat format = PictureFormat::Jpeg;
  int pixelWidth = 0;
  int pixelHeight = 0;
  ImageOrientation orientation = ImageOrientation::Up;
  // The size the picture is displayed at (sides swapped for the quarter-turn tags).
  Size displayedSize() const;
};

struct DecodeOptions {
  // A JPEG is decoded at 1/shrink of each side (rounded up), which is several times faster
  // than decoding it whole when a scaling step follows anyway: 1, 2, 4 or 8. Other formats
  // are always decoded whole.
  int shrink = 1;
};

// The largest shrink (1, 2, 4 or 8) at which a JPEG's displayed picture still covers `needed`
// on both sides, so that scaling it to `needed` afterwards loses nothing; 1 for other formats.
int largestShrinkCovering(const PictureInfo& info, Size needed);

// The header of a picture file; fails, with the reason, for a file that is none, or whose
// decoding would cost far more time or memory than the picture its header declares (coded
// data of another size, streams that inflate past it, thousands of scans). decodePicture makes
// the same checks first; a decoder of another library must see only files that pass them.
Expected<PictureInfo> probePicture(std::span<const std::uint8_t> bytes);
Expected<Picture> decodePicture(std::span<const std::uint8_t> bytes, DecodeOptions options = {});
Expected<Picture> decodePictureFile(const std::filesystem::path& path, DecodeOptions options = {});

// The picture as displayed, encoded: a tagged picture is drawn upright first, so that the file
// shows what the picture shows without relying on a viewer that honours orientation tags.
// Quality runs from 0.0 to 1.0 and maps linearly onto the JPEG quality scale 1 to 100
// (round(quality * 100), at least 1: the scale has no 0); values outside the range are clamped
// and NaN counts as 0. From quality 0.9 up the colour is kept at full resolution (4:4:4),
// below it is halved both ways (4:2:0), which is where the eye stops telling the difference.
// None only when the picture cannot be drawn upright or the encoder fails.
[[nodiscard]] std::optional<Bytes> encodeJpeg(const Picture& picture, double quality);
[[nodiscard]] std::optional<Bytes> encodePng(const Picture& picture);

// The JPEG quality (1 to 100) that encodeJpeg uses for a quality of 0.0 to 1.0.
int jpegQualityPercent(double quality);

}  // namespace vyr::media
