#pragma once
// One row of the photo grid: a thumbnail per record with an overlay that marks the selected
// ones; a tap on a thumbnail toggles its record.
#include <memory>
#include <string>
#include <vector>

#include "platform/Screens.h"
#include "plugins/image-picker/LumoAsset.h"

namespace vyr {

class LumoAssetCell : public platform::TableViewCell {
 public:
  // The default style with the identifier, and a tap recognizer on the whole cell.
  static std::shared_ptr<LumoAssetCell> initWithStyle(const std::string& reuseIdentifier);

  // Shows the records, reusing the thumbnail and overlay views of earlier rows.
  void setAssets(std::vector<std::shared_ptr<LumoAsset>> assets);
  void layoutSubviews() override;
  void cellTapped(platform::Point location);

  const std::vector<std::shared_ptr<LumoAsset>>& rowAssets() const { return rowAssets_; }
  const std::vector<std::shared_ptr<platform::ImageView>>& imageViewArray() const { return imageViewArray_; }
  const std::vector<std::shared_ptr<platform::ImageView>>& overlayViewArray() const { return overlayViewArray_; }

  explicit LumoAssetCell(std::string reuseIdentifier);

 private:
  std::vector<std::shared_ptr<LumoAsset>> rowAssets_;
  std::vector<std::shared_ptr<platform::ImageView>> imageViewArray_;
  std::vector<std::shared_ptr<platform::ImageView>> overlayViewArray_;
};

}  // namespace vyr
