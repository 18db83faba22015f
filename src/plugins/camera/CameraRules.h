#pragma once
// The camera's decisions that need no platform: where the popover points, what the picker
// offers, how a chosen picture is encoded, the texts of its answers.
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "media/JpegProperties.h"
#include "platform/Geometry.h"
#include "platform/Location.h"
#include "plugins/camera/VYRPictureOptions.h"

namespace vyr {

struct PopoverPlacement {
  platform::Rect rect;
  int arrowDirections = 0;
  bool operator==(const PopoverPlacement&) const = default;
};

// The anchor rectangle ("x", "y", "width", "height", defaults 0, 32, 320, 480) and the arrow
// directions ("arrowDir": 1, 2, 4, 8 or 15, anything else is 15) of a popover options map;
// the defaults when there is no map.
PopoverPlacement popoverPlacement(const std::optional<Value>& options);

// The media types the picker offers: pictures only from the camera; from the library what the
// media kind asks for (every type the source offers for AnyMedia).
std::vector<std::string> pickerMediaTypes(const VYRPictureOptions& options, const std::vector<std::string>& sourceTypes);

enum class EncodingStep {
  Png,
  JpegAtFullQuality,  // an untouched picture keeps all its detail
  JpegAwaitingLocation,  // encoded now, answered once a location fix is in its metadata
  JpegAtQuality,
  None,  // an encoding the page cannot ask for
};
// A picture that needs processing but brings no media metadata (one from the library) has no
// camera metadata to carry a position: it is encoded at once even when geolocation is on.
EncodingStep encodingStep(const VYRPictureOptions& options, bool hasMediaMetadata);

// The JPEG quality for the encoder, 0.0 to 1.0, at 32-bit floating precision.
double jpegQuality(const VYRPictureOptions& options);

// The answer to a cancel, by the photo library authorization status.
std::string cancelMessage(int libraryAuthorization);

media::LocationFix locationFix(const platform::Location& location);

}  // namespace vyr
