/*
 * Scales, crops and turns pictures by drawing them into new canvases. Plain arithmetic first gives
 * a rectangle or whole-pixel size; scaledDrawing then draws it, while the orientation correction
 * turns the raw bitmap about the canvas centre. The upright scaling joins both steps: it shrinks
 * before turning where the turn only moves whole pixels, and otherwise turns first.
 */
#include "media/CropScaleOrientation.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "media/Canvas.h"
#include "platform/Log.h"

namespace vyr::media {
namespace {

// The platform keeps these as 32-bit floating constants; widened they are slightly off the
// true values, which the canvas absorbs (they still move whole pixels).
constexpr double kHalfPi = static_cast<double>(static_cast<float>(std::numbers::pi / 2));
constexpr double kPi = static_cast<double>(static_cast<float>(std::numbers::pi));

// The range is tested after the fraction is dropped, so 2147483647.9 still passes as 2147483647.
std::optional<double> truncatedToInt32(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double t = std::trunc(v);
  if (t < std::numeric_limits<std::int32_t>::min() || t > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return t;
}

constexpr const char* kOutOfMemory = "out of memory for the turned picture";

// False for the two tags that the correction stretches into swapped sides without turning; that
// resamples pixels, so it cannot follow the shrinking as a pure pixel move.
bool isExactTurn(ImageOrientation orientation) {
  return orientation != ImageOrientation::LeftMirrored && orientation != ImageOrientation::RightMirrored;
}

}  // namespace

std::optional<Picture> scaledDrawing(const Picture& picture, Size canvasSize, const platform::Rect& rect) {
  std::optional<Picture> result;
  if (auto canvas = Canvas::open(canvasSize)) {
    canvas->drawInRect(picture, rect);
    result = canvas->finish();
  }
  // Covers both a refused canvas and a finish that gave no picture, so a failed drawing logs one
  // line.
  if (!result) logLine("could not scale image");
  return result;
}

platform::Rect scalingAndCroppingRect(Size shown, Size target) {
  if (shown == target) return {0, 0, target.width, target.height};
  double wf = target.width / shown.width, hf = target.height / shown.height;
  // The larger factor fills both axes: 400 by 300 into 100 by 100 gives 0.25 and 0.3333, so the
  // picture is drawn 133.33 by 100 with x at -16.67.
  double f = wf > hf ? wf : hf;
  double sw = shown.width * f, sh = shown.height * f;
  platform::Rect rect{0, 0, sw, sh};
  if (wf > hf) {
    rect.y = (target.height - sh) * 0.5;
  } else if (wf < hf) {
    rect.x = (target.width - sw) * 0.5;
  }
  return rect;
}

std::optional<Size> scalingNotCroppingSize(Size shown, Size target) {
  Size scaled = target;
  if (shown != target) {
    double wf = target.width / shown.width, hf = target.height / shown.height;
    double f = wf > hf ? hf : wf;
    // The smaller factor fits both axes, and the minimum stops floating-point rounding from
    // passing the target. For 333 by 500 into 100 by 100 the factor is 0.2, giving 66.6 by 100,
    // cut below to 66 by 100.
    scaled = {std::min(shown.width * f, target.width), std::min(shown.height * f, target.height)};
  }
  auto w = truncatedToInt32(scaled.width), h = truncatedToInt32(scaled.height);
  if (!w || !h) return std::nullopt;
  return Size{*w, *h};
}

std::optional<Picture> imageByScalingAndCroppingForSize(const Picture& picture, Size targetSize) {
  return scaledDrawing(picture, targetSize, scalingAndCroppingRect(picture.size(), targetSize));
}

std::optional<Picture> imageByScalingNotCroppingForSize(const Picture& picture, Size targetSize) {
  auto scaled = scalingNotCroppingSize(picture.size(), targetSize);
  if (!scaled) {
    logLine("could not scale image");
    return std::nullopt;
  }
  return scaledDrawing(picture, *scaled, {0, 0, scaled->width, scaled->height});
}

Expected<Picture> imageCorrectedForCaptureOrientation(const Picture& picture, ImageOrientation orientation) {
  double angle = 0;
  bool swap = false;
  switch (orientation) {
    case ImageOrientation::Right: angle = kHalfPi; swap = true; break;
    case ImageOrientation::Left: angle = -kHalfPi; swap = true; break;
    case ImageOrientation::Down: angle = kPi; break;
    default: break;
  }
  // The canvas takes the picture's own displayed size, whatever tag the correction is for.
  Size shown = picture.size();
  auto canvas = Canvas::open(shown);
  // The displayed size of a valid bitmap always makes a canvas; only memory can be short.
  if (!canvas) return fail(kOutOfMemory);
  // With the origin at the canvas centre and the bitmap drawn centred on it, the turn needs no
  // further shift for any angle.
  canvas->translate(shown.width * 0.5, shown.height * 0.5);
  canvas->rotate(angle);
  canvas->scale(1, -1);
  // The rectangle is in the axes before the turn. A 4 by 3 bitmap tagged Right shows as 3 by 4, so
  // it is drawn 4 by 3 and the turn fills the canvas. LeftMirrored and RightMirrored leave swap
  // false, which is what stretches them.
  double dw = swap ? shown.height : shown.width, dh = swap ? shown.width : shown.height;
  canvas->drawImage(picture.bitmap(), {dw * -0.5, dh * -0.5, dw, dh});
  auto result = canvas->finish();
  if (!result) return fail(kOutOfMemory);
  return std::move(*result);
}

Expected<Picture> imageCorrectedForCaptureOrientation(const Picture& picture) {
  return imageCorrectedForCaptureOrientation(picture, picture.orientation());
}

std::optional<Picture> uprightImageScaledNotCroppingForSize(const Picture& picture, Size targetSize) {
  ImageOrientation tag = picture.orientation();
  Size shown = picture.size();
  auto scaled = scalingNotCroppingSize(shown, targetSize);
  if (!scaled) {
    logLine("could not scale image");
    return std::nullopt;
  }
  // Compares areas, because turning first is the cheaper order when the scaled picture is not
  // smaller.
  bool shrinks = scaled->width * scaled->height < shown.width * shown.height;
  if (!isExactTurn(tag) || !shrinks) {
    auto upright = imageCorrectedForCaptureOrientation(picture);
    if (!upright) return std::nullopt;
    return imageByScalingNotCroppingForSize(*upright, targetSize);
  }
  // The size must be in the raw bitmap's axes: a 300 by 400 bitmap tagged Right and fitted to 100
  // by 75 is shrunk to 75 by 100, then turned.
  Size beforeTurn = swapsSides(tag) ? Size{scaled->height, scaled->width} : *scaled;
  // Tagged Up so that the raw pixels are scaled as stored; the real tag is put back for the
  // correction, which then turns them once.
  auto shrunk = scaledDrawing(Picture(picture.sharedBitmap(), ImageOrientation::Up), beforeTurn,
                            {0, 0, beforeTurn.width, beforeTurn.height});
  if (!shrunk) return std::nullopt;
  auto upright = imageCorrectedForCaptureOrientation(Picture(shrunk->sharedBitmap(), tag));
  if (!upright) return std::nullopt;
  return std::move(upright).value();
}

}  // namespace vyr::media
