#pragma once
// One row of the photo grid: a thumbnail per record with an overlay that marks the selected
// ones; a tap on a thumbnail toggles its record. Thumbnails not yet read show when they arrive.
#include <memory>
#include <string>
#include <vector>

#include "platform/Screens.h"
#include "plugins/image-picker/LumoAsset.h"
#include "plugins/image-picker/LumoThumbnails.h"

namespace vyr {

class LumoAssetCell : public platform::TableViewCell, public std::enable_shared_from_this<LumoAssetCell> {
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
  // The record's thumbnail in its view: now when it is kept, else when it has been read.
  void showThumbnail(std::size_t index);
  std::vector<std::shared_ptr<LumoAsset>> rowAssets_;
  std::vector<LumoThumbnails::Ticket> thumbnailTickets_;
  std::vector<std::shared_ptr<platform::ImageView>> imageViewArray_;
  std::vector<std::shared_ptr<platform::ImageView>> overlayViewArray_;
};

}  // namespace vyr
