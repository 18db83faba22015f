#pragma once
// The options of one takePicture command, read from its positional argument list.
#include <cstdint>
#include <optional>

#include "base/Value.h"
#include "media/Picture.h"

namespace vyr {

class VYRInvokedUrlCommand;

// What the answer carries. Values outside the three come from the page as sent.
enum class PictureDestination : std::uint64_t { Base64Data = 0, FileUrl = 1, AssetUrl = 2 };
enum class PictureEncoding : std::uint64_t { Jpeg = 0, Png = 1 };
enum class PictureMediaKind : std::uint64_t { StillImage = 0, Movie = 1, AnyMedia = 2 };

struct VYRPictureOptions {
  // The argument as the page sent it; read as a floating number (a text by its leading number).
  Value quality = 50;
  PictureDestination destinationType = PictureDestination::FileUrl;
  std::int64_t sourceType = 1;  // the platform's picker source: 0 library, 1 camera, 2 saved photos
  media::Size targetSize;  // 0 by 0 leaves the picture unscaled
  PictureEncoding encodingType = PictureEncoding::Jpeg;
  PictureMediaKind mediaType = PictureMediaKind::StillImage;
  bool allowsEditing = false;
  bool correctOrientation = false;
  bool saveToPhotoAlbum = false;
  std::optional<Value> popoverOptions;
  std::int64_t cameraDirection = 0;  // 0 rear, 1 front
  bool popoverSupported = false;
  bool usesGeolocation = false;
  bool cropToSize = false;

  // Missing and null arguments, and arguments of a kind that cannot be read as the field's
  // (a list for a number, say), give the defaults above. The target size is taken only when
  // both of its sides are given, each read at 32-bit floating precision.
  static VYRPictureOptions createFromTakePictureArguments(const VYRInvokedUrlCommand& command);

  double qualityValue() const;
};

}  // namespace vyr
