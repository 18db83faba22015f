#pragma once
// How the album and photo grid screens talk to each other and to the service that shows them.
// Every operation of these interfaces is offered by each class that implements it.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "base/Url.h"
#include "platform/PhotoLibrary.h"

namespace vyr {

class LumoAsset;
class LumoAssetTablePicker;
class LumoImagePickerController;

// One chosen photo as the picker hands it over: "ALAsset" and its library URL.
struct LumoAssetInfo {
  std::shared_ptr<platform::LibraryAsset> asset;
  std::optional<Url> referenceUrl;
};

// The grid, as its records see it.
class LumoAssetDelegate {
 public:
  virtual ~LumoAssetDelegate() = default;
  virtual bool shouldSelectAsset(const LumoAsset& asset) = 0;
  virtual void assetSelected(const LumoAsset& asset) = 0;
};

// The album list and the picker controller, as the grid sees them.
class LumoAssetSelectionDelegate {
 public:
  virtual ~LumoAssetSelectionDelegate() = default;
  virtual bool shouldSelectAsset(const LumoAsset& asset, std::size_t previousCount) = 0;
  // The choice is complete.
  virtual void selectedAssets(const std::vector<std::shared_ptr<platform::LibraryAsset>>& assets) = 0;
};

class LumoImagePickerControllerDelegate {
 public:
  virtual ~LumoImagePickerControllerDelegate() = default;
  virtual void lumoImagePickerController(LumoImagePickerController& picker,
                                         const std::vector<LumoAssetInfo>& didFinishPickingMediaWithInfo) = 0;
  virtual void lumoImagePickerControllerDidCancel(LumoImagePickerController& picker) = 0;
};

// May hide photos from the grid.
class LumoAssetPickerFilterDelegate {
 public:
  virtual ~LumoAssetPickerFilterDelegate() = default;
  virtual bool assetTablePicker(LumoAssetTablePicker& picker, const LumoAsset& isAssetFilteredOut) = 0;
};

}  // namespace vyr
