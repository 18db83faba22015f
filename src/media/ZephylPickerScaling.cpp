/*
 * Fits a picture into a target size by one common factor, keeping its proportions, and draws it at
 * the resulting size.
 */
#include "media/ZephylPickerScaling.h"

#include "media/CropScaleOrientation.h"

namespace vyr::media {

Size pickerScaledSize(Size shown, Size target) {
  if (shown == target) return target;
  double wf = target.width / shown.width, hf = target.height / shown.height;
  // With 1600 by 1200 shown and a target of 800 by 0, the factors are 0.5 and 0; the 0 is passed
  // over, giving 800 by 600.
  double f = wf == 0 ? hf : hf == 0 ? wf : (wf > hf ? hf : wf);
  return {shown.width * f, shown.height * f};
}

std::optional<Picture> imageByScalingNotCroppingForSizeToSize(const Picture& picture, Size toSize) {
  Size scaled = pickerScaledSize(picture.size(), toSize);
  return scaledDrawing(picture, scaled, {0, 0, scaled.width, scaled.height});
}

}  // namespace vyr::media
