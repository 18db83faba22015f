#pragma once
// The grid of one album's photos: rows of thumbnails that the user selects, within the
// picker's maximum, then hands over with Done (or, with immediate return, by one tap).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/PhotoLibrary.h"
#include "platform/Screens.h"
#include "plugins/image-picker/LumoAsset.h"
#include "plugins/image-picker/LumoDelegates.h"

namespace vyr {

class LumoAssetTablePicker : public platform::TableViewController, public LumoAssetDelegate {
 public:
  // A grid with no columns yet: they come from the view's width when it appears.
  static std::shared_ptr<LumoAssetTablePicker> create();
  // Four columns until the view's width says otherwise.
  void init() { columns = 4; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }

  // Reads the album's photos on a background thread and hands the list to the table in one
  // main-thread step.
  void preparePhotos();
  void doneAction();
  bool shouldSelectAsset(const LumoAsset& asset) override;
  void assetSelected(const LumoAsset& asset) override;
  std::vector<std::shared_ptr<LumoAsset>> assetsForIndexPath(platform::IndexPath indexPath) const;
  std::size_t totalSelectedAssets() const;

  int numberOfRowsInSection(int section) override;
  double heightForRowAtIndexPath(platform::IndexPath indexPath) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::IndexPath indexPath) override;

  std::weak_ptr<LumoAssetSelectionDelegate> parent;
  std::shared_ptr<platform::LibraryGroup> assetGroup;
  std::vector<std::shared_ptr<LumoAsset>> lumoAssets;
  bool singleSelection = false;
  bool immediateReturn = false;
  std::weak_ptr<LumoAssetPickerFilterDelegate> assetPickerFilterDelegate;
  std::int32_t columns = 0;

  LumoAssetTablePicker() = default;

 private:
  void showPhotos(std::vector<std::shared_ptr<LumoAsset>> assets);
};

}  // namespace vyr
