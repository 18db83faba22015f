/*
 * Changes a photo's selection: the grid may refuse it and hears of it once made.
 */
#include "plugins/image-picker/LumoAsset.h"

namespace vyr {

void LumoAsset::setSelected(bool value) {
  if (!value) {
    selected_ = false;
    return;
  }
  auto grid = parent.lock();
  if (grid && !grid->shouldSelectAsset(*this)) return;
  selected_ = true;
  if (grid) grid->assetSelected(*this);
}

}  // namespace vyr
