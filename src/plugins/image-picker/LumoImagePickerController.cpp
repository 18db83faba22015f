/*
 * Links the picker's screens to the delegate that wants the photos. The grid's side asks
 * shouldSelectAsset before a photo is marked, and reports the finished choice through
 * selectedAssets, which turns library assets into infos and passes them on. The delegate is held
 * weakly, so each hand-over first checks that it still exists.
 */
#include "plugins/image-picker/LumoImagePickerController.h"

#include "platform/Platform.h"
#include "plugins/image-picker/LumoAlbumPickerController.h"

namespace vyr {

std::shared_ptr<LumoImagePickerController> LumoImagePickerController::initImagePicker() {
  auto albums = std::make_shared<LumoAlbumPickerController>(platform::TableViewStyle::Plain);
  auto picker = initWithRootViewController(albums);
  // Set last because each needs the other: the picker is built around the album list, and the list
  // reports to the picker.
  albums->parent = picker;
  return picker;
}

std::shared_ptr<LumoImagePickerController> LumoImagePickerController::initWithRootViewController(
    std::shared_ptr<platform::ViewController> root) {
  return std::make_shared<LumoImagePickerController>(std::move(root));
}

void LumoImagePickerController::cancelImagePicker() {
  // With no delegate left, cancelling does nothing and the picker stays as it is.
  if (auto delegate = imagePickerDelegate.lock()) delegate->lumoImagePickerControllerDidCancel(*this);
}

// previousCount leaves out the photo being asked about: with a maximum of 3, a count of 2 passes
// and a count of 3 is refused.
bool LumoImagePickerController::shouldSelectAsset(const LumoAsset&, std::size_t previousCount) {
  // Compared as unsigned numbers: a negative maximum refuses nothing.
  if (static_cast<std::uint64_t>(previousCount) < static_cast<std::uint64_t>(maximumImagesCount)) return true;
  auto alert = std::make_shared<platform::Alert>();
  int maximum = static_cast<int>(maximumImagesCount);
  alert->title = format(platform::localizedString("Maximum %d photos."), {maximum});
  alert->message = format(platform::localizedString("You can only select %d photos at a time."), {maximum});
  alert->cancelButtonTitle = platform::localizedString("Okay");
  platform::current().alerts().showAlert(std::move(alert));
  return false;
}

void LumoImagePickerController::selectedAssets(const std::vector<std::shared_ptr<platform::LibraryAsset>>& assets) {
  std::vector<LumoAssetInfo> infos;
  for (const auto& asset : assets) {
    // An asset without a type is dropped, so the delegate can receive fewer photos than were
    // selected, or an empty list.
    if (!asset->type()) continue;
    auto urls = asset->urls();
    // An asset may offer several URLs; the first one stands for it, and an asset with none is
    // still handed over.
    infos.push_back({asset, urls.empty() ? std::nullopt : std::optional<Url>(urls.front().second)});
  }
  if (auto delegate = imagePickerDelegate.lock()) {
    delegate->lumoImagePickerController(*this, infos);
    // Closing the picker is left to the delegate; the pop below is for a picker that has none.
    return;
  }
  popToRootViewController(false);
}

bool LumoImagePickerController::shouldAutorotateToInterfaceOrientation(int orientation) {
  if (orientation != platform::kInterfaceOrientationPortraitUpsideDown) return true;
  return platform::current().device().interfaceIdiom() == platform::InterfaceIdiom::Pad;
}

}  // namespace vyr
