#pragma once
// The picture operations that the camera uses to bring a picture upright and to the size the
// page asked for. Each draws into a new canvas and returns a new picture; none changes its input.
#include <optional>

#include "base/Expected.h"
#include "media/Picture.h"
#include "platform/Geometry.h"

namespace vyr::media {

// Where the picture (displayed size `shown`) is drawn so that it fills `target`, centred, with
// the overflow on one axis cut off. Unrounded.
platform::Rect scalingAndCroppingRect(Size shown, Size target);
// The whole-pixel size of the picture scaled to fit inside `target`; none when it cannot be a
// 32-bit whole number (not finite, or out of range).
std::optional<Size> scalingNotCroppingSize(Size shown, Size target);

// The step the scaling operations share: the picture drawn into `rect` of a new canvas of
// `canvasSize`; none, logged "could not scale image", when the canvas gives no picture.
std::optional<Picture> scaledDrawing(const Picture& picture, Size canvasSize, const platform::Rect& rect);

// A target-sized picture filled by the input; none (logged "could not scale image") when no
// canvas can be made of the target size.
std::optional<Picture> imageByScalingAndCroppingForSize(const Picture& picture, Size targetSize);
// The input scaled to fit inside the target, whole pixels; none (logged) when that size gives
// no canvas.
std::optional<Picture> imageByScalingNotCroppingForSize(const Picture& picture, Size targetSize);

// The raw bitmap turned upright for the tag, tagged up: a quarter turn clockwise for Right,
// anticlockwise for Left, a half turn for Down. The mirrored tags are not mirrored back: 4 and 5
// give the bitmap unturned, 6 and 7 give it unturned but stretched into the swapped displayed
// size, as the platform does. Fails only when memory is short.
Expected<Picture> imageCorrectedForCaptureOrientation(const Picture& picture, ImageOrientation orientation);
Expected<Picture> imageCorrectedForCaptureOrientation(const Picture& picture);

// The same picture as imageByScalingNotCroppingForSize(imageCorrectedForCaptureOrientation(p), t),
// made faster when it shrinks: the raw bitmap is scaled first and only the small result is
// turned, an exact pixel move. None (logged) when the scaling gives no canvas.
std::optional<Picture> uprightImageScaledNotCroppingForSize(const Picture& picture, Size targetSize);

}  // namespace vyr::media
