/*
 * Shows one grid row and turns taps into selection changes. setAssets fits the pooled views to a
 * new set of records and asks for their thumbnails; layoutSubviews then places and attaches one
 * pair of views per record. cellTapped hit-tests with the same count and width as the layout, so a
 * tap finds the thumbnail drawn there. Index i means the same record in every array, though the
 * view arrays may be longer than the row.
 */
#include "plugins/image-picker/LumoAssetCell.h"

#include "plugins/image-picker/LumoGridLayout.h"
#include "plugins/image-picker/LumoThumbnails.h"

namespace vyr {

LumoAssetCell::LumoAssetCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
  imageViewArray_.reserve(4);
  overlayViewArray_.reserve(4);
}

std::shared_ptr<LumoAssetCell> LumoAssetCell::initWithStyle(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<LumoAssetCell>(reuseIdentifier);
  // The handler takes a weak pointer, so it cannot keep its own cell alive.
  std::weak_ptr<LumoAssetCell> weak = cell;
  cell->addTapRecognizer([weak](platform::Point location) {
    if (auto me = weak.lock()) me->cellTapped(location);
  });
  return cell;
}

void LumoAssetCell::setAssets(std::vector<std::shared_ptr<LumoAsset>> assets) {
  rowAssets_ = std::move(assets);
  // The views leave the cell but stay in the arrays: when two records follow four, layoutSubviews
  // attaches just the first two pairs again.
  for (const auto& view : imageViewArray_) removeSubview(view);
  for (const auto& view : overlayViewArray_) removeSubview(view);
  platform::Image overlay = platform::imageNamed("Overlay.png");
  // The requests for the records shown before are let go: their pictures no longer belong here.
  thumbnailTickets_.assign(rowAssets_.size(), nullptr);
  for (std::size_t i = 0; i < rowAssets_.size(); ++i) {
    if (i < imageViewArray_.size()) imageViewArray_[i]->image = nullptr;
    else imageViewArray_.push_back(std::make_shared<platform::ImageView>(nullptr));
    showThumbnail(i);
    if (i >= overlayViewArray_.size()) overlayViewArray_.push_back(std::make_shared<platform::ImageView>(overlay));
    overlayViewArray_[i]->hidden = !rowAssets_[i]->selected();
  }
}

void LumoAssetCell::showThumbnail(std::size_t index) {
  auto& thumbnails = LumoThumbnails::shared();
  std::shared_ptr<platform::LibraryAsset> asset = rowAssets_[index]->asset;
  std::string key = LumoThumbnails::keyOf(*asset);
  if (auto kept = thumbnails.kept(key)) {
    imageViewArray_[index]->image = kept;
    return;
  }
  std::weak_ptr<LumoAssetCell> self = weak_from_this();
  std::weak_ptr<platform::ImageView> view = imageViewArray_[index];
  thumbnailTickets_[index] = thumbnails.load(
      key, [asset] { return asset->thumbnail(); },
      [self, view](platform::Image picture) {
        auto me = self.lock();
        auto shown = view.lock();
        if (!me || !shown) return;
        shown->image = std::move(picture);
        me->setNeedsDisplay();
      });
}

void LumoAssetCell::layoutSubviews() {
  auto frames = thumbnailFrames(rowAssets_.size(), bounds().width);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    imageViewArray_[i]->frame = frames[i];
    overlayViewArray_[i]->frame = frames[i];
    addSubview(imageViewArray_[i]);
    // Added after its thumbnail, so the overlay lies on top.
    addSubview(overlayViewArray_[i]);
  }
}

void LumoAssetCell::cellTapped(platform::Point location) {
  auto index = thumbnailAt(location, rowAssets_.size(), bounds().width);
  if (!index) return;
  const auto& record = rowAssets_[*index];
  record->toggleSelection();
  // Read back from the record, since the grid may have refused the selection.
  overlayViewArray_[*index]->hidden = !record->selected();
  setNeedsDisplay();
}

}  // namespace vyr
