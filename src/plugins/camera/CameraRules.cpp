/*
 * Decides picture-picking questions purely from the options and platform values passed in, keeping
 * no state between calls: where the popover goes, which media types to offer, how to encode, what
 * a cancel says and how a location becomes a fix. The functions do not depend on each other's
 * results, and unusable popover options fall back to defaults instead of failing.
 */
#include "plugins/camera/CameraRules.h"

#include <algorithm>
#include <chrono>

#include "host/VYRCollections.h"
#include "platform/Alerts.h"
#include "platform/ImagePicker.h"
#include "platform/PhotoLibrary.h"
#include "platform/RunLoop.h"

namespace vyr {
namespace {

bool isValidArrowDirection(std::int64_t direction) {
  static const std::int64_t valid[] = {platform::kPopoverArrowDirectionUp, platform::kPopoverArrowDirectionDown,
                                       platform::kPopoverArrowDirectionLeft, platform::kPopoverArrowDirectionRight,
                                       platform::kPopoverArrowDirectionAny};
  return std::find(std::begin(valid), std::end(valid), direction) != std::end(valid);
}

}  // namespace

PopoverPlacement popoverPlacement(const std::optional<Value>& options) {
  PopoverPlacement placement{{0, 32, 320, 480}, platform::kPopoverArrowDirectionAny};
  // Anything but a map places the popover as no map does.
  if (!options || !options->isObject()) return placement;
  const Object& map = options->asObject();
  // Each key falls back by itself: a map with only x = 10 gives 10, 32, 320, 480.
  placement.rect = {static_cast<double>(integerValueForKey(map, "x", 0)), static_cast<double>(integerValueForKey(map, "y", 32)),
                    static_cast<double>(integerValueForKey(map, "width", 320)),
                    static_cast<double>(integerValueForKey(map, "height", 480))};
  std::int64_t arrow = integerValueForKey(map, "arrowDir", platform::kPopoverArrowDirectionAny);
  // Checked in 64 bits before the cast, so a huge number cannot be cut down to a valid direction.
  placement.arrowDirections = isValidArrowDirection(arrow) ? static_cast<int>(arrow) : platform::kPopoverArrowDirectionAny;
  return placement;
}

std::vector<std::string> pickerMediaTypes(const VYRPictureOptions& options, const std::vector<std::string>& sourceTypes) {
  // Tested first, because the camera gets images only, whatever mediaType says.
  if (options.sourceType == platform::kImagePickerSourceCamera) return {platform::kTypeImage};
  switch (options.mediaType) {
    case PictureMediaKind::AnyMedia: return sourceTypes;
    case PictureMediaKind::Movie: return {platform::kTypeMovie};
    default: return {platform::kTypeImage};
  }
}

EncodingStep encodingStep(const VYRPictureOptions& options, bool hasMediaMetadata) {
  if (options.encodingType == PictureEncoding::Png) return EncodingStep::Png;
  if (options.encodingType != PictureEncoding::Jpeg) return EncodingStep::None;
  // A target counts as absent only when both sides are 0 or less; a width of 100 alone is already
  // a change.
  bool untouched = !options.allowsEditing && options.targetSize.width <= 0 && options.targetSize.height <= 0 &&
                   !options.correctOrientation;
  // Returned before the location check, so an untouched picture does not wait for a location even
  // with usesGeolocation set.
  if (untouched) return EncodingStep::JpegAtFullQuality;
  if (options.usesGeolocation && hasMediaMetadata) return EncodingStep::JpegAwaitingLocation;
  return EncodingStep::JpegAtQuality;
}

double jpegQuality(const VYRPictureOptions& options) {
  // The division is done in float and widened afterwards: 90 gives about 0.89999998 rather than
  // 0.9.
  return static_cast<float>(options.qualityValue()) / 100.0f;
}

std::string cancelMessage(int libraryAuthorization) {
  return libraryAuthorization == platform::kPhotoAuthorizationAuthorized ? "no image selected" : "has no access to assets";
}

media::LocationFix locationFix(const platform::Location& location) {
  media::LocationFix fix;
  fix.latitude = location.latitude;
  fix.longitude = location.longitude;
  fix.altitude = location.altitude;
  // Location timestamps count from the reference date; the constant shifts them to 1970, where
  // system_clock starts. Seconds as double keep the fraction until the cast to clock ticks.
  auto sinceEpoch = std::chrono::duration<double>(location.timestamp + platform::kReferenceDateUnixSeconds);
  fix.timestamp = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
  return fix;
}

}  // namespace vyr
