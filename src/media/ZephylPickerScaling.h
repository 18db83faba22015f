#pragma once
// The multi-image picker's own scaling: like scaling without cropping, except that a zero
// target side does not constrain, and the size is neither clamped to the target nor rounded.
#include <optional>

#include "media/Picture.h"

namespace vyr::media {

Size pickerScaledSize(Size shown, Size target);

// The picture scaled to pickerScaledSize; none (logged "could not scale image") when that size
// gives no canvas, as when both target sides are 0.
std::optional<Picture> imageByScalingNotCroppingForSizeToSize(const Picture& picture, Size toSize);

}  // namespace vyr::media
