#pragma once
// The multi-photo picker: a navigation stack over the album list that enforces the maximum
// number of photos and hands the chosen ones to its delegate.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Screens.h"
#include "plugins/image-picker/LumoDelegates.h"

namespace vyr {

class LumoImagePickerController : public platform::NavigationController, public LumoAssetSelectionDelegate {
 public:
  // The album list, in the plain style, as root; its parent is the new controller.
  static std::shared_ptr<LumoImagePickerController> initImagePicker();
  static std::shared_ptr<LumoImagePickerController> initWithRootViewController(std::shared_ptr<platform::ViewController> root);

  void cancelImagePicker();
  // Refuses, with an alert, a selection beyond the maximum.
  bool shouldSelectAsset(const LumoAsset& asset, std::size_t previousCount) override;
  void selectedAssets(const std::vector<std::shared_ptr<platform::LibraryAsset>>& assets) override;
  // Upside down only on tablets.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;

  std::weak_ptr<LumoImagePickerControllerDelegate> imagePickerDelegate;
  std::int64_t maximumImagesCount = 4;
  bool returnsOriginalImage = false;

  explicit LumoImagePickerController(std::shared_ptr<platform::ViewController> root) : NavigationController(std::move(root)) {}
};

}  // namespace vyr
