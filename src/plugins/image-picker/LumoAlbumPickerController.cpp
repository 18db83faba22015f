#include "plugins/image-picker/LumoAlbumPickerController.h"

#include "base/Text.h"
#include "platform/Platform.h"
#include "plugins/image-picker/LumoAssetTablePicker.h"
#include "plugins/image-picker/LumoGridLayout.h"
#include "plugins/image-picker/LumoImagePickerController.h"

namespace vyr {

// The enumeration is posted, not run here, so loading finishes first with "Loading..." as the
// title. The callbacks hold weak references: they do not keep a closed screen alive and do nothing
// once it is gone.
void LumoAlbumPickerController::viewDidLoad() {
  setTitle("Loading...");
  auto self = weakSelf<LumoAlbumPickerController>();
  setRightBarButtonItem(platform::BarButtonItem{platform::BarButtonSystemItem::Cancel, [self] {
                                                  auto me = self.lock();
                                                  // The parent is known only as a selection delegate,
                                                  // and cancelling needs the picker controller itself.
                                                  // With a parent of another type, or none, the button
                                                  // does nothing.
                                                  auto picker = me ? std::dynamic_pointer_cast<LumoImagePickerController>(me->parent.lock())
                                                                   : nullptr;
                                                  if (picker) picker->cancelImagePicker();
                                                }});
  assetGroups.clear();
  auto& platform = platform::current();
  library = &platform.photoLibrary();
  platform.runLoop().post([self] {
    auto me = self.lock();
    if (!me) return;
    me->library->enumerateGroupsWithTypes(
        platform::kAssetsGroupAll,
        [self](const std::shared_ptr<platform::LibraryGroup>& group) {
          auto list = self.lock();
          if (list && group) list->addGroup(group);
        },
        [self](const platform::Error& error) {
          if (auto list = self.lock()) list->showError(error);
        });
  });
}

// Name and type must both match for the first place. A group called "Camera Roll" in any letter
// case but of another type is appended like the rest.
void LumoAlbumPickerController::addGroup(const std::shared_ptr<platform::LibraryGroup>& group) {
  bool savedPhotos = toLower(group->name()) == "camera roll" && group->type() == platform::kAssetsGroupSavedPhotos;
  if (savedPhotos) assetGroups.insert(assetGroups.begin(), group);
  else assetGroups.push_back(group);
  reloadTableView();
}

void LumoAlbumPickerController::showError(const platform::Error& error) {
  auto alert = std::make_shared<platform::Alert>();
  alert->title = "Error";
  alert->message = format("Album Error: %@ - %@", {error.localizedDescription, error.localizedRecoverySuggestion});
  alert->cancelButtonTitle = "Ok";
  platform::current().alerts().showAlert(std::move(alert));
  logLine("A problem occured %@",
          {format("Error Domain=%@ Code=%ld \"%@\"", {error.domain, error.code, error.localizedDescription})});
}

void LumoAlbumPickerController::reloadTableView() {
  tableView().reloadData();
  setTitle("Select an Album");
}

// Without a parent the selection is refused.
bool LumoAlbumPickerController::shouldSelectAsset(const LumoAsset& asset, std::size_t previousCount) {
  auto p = parent.lock();
  return p && p->shouldSelectAsset(asset, previousCount);
}

void LumoAlbumPickerController::selectedAssets(const std::vector<std::shared_ptr<platform::LibraryAsset>>& assets) {
  if (auto p = parent.lock()) p->selectedAssets(assets);
}

int LumoAlbumPickerController::numberOfRowsInSection(int) { return static_cast<int>(assetGroups.size()); }

double LumoAlbumPickerController::heightForRowAtIndexPath(platform::IndexPath) { return kAlbumRowHeight; }

std::shared_ptr<platform::TableViewCell> LumoAlbumPickerController::cellForRowAtIndexPath(platform::IndexPath indexPath) {
  auto cell = tableView().dequeueReusableCellWithIdentifier("Cell");
  if (!cell) cell = std::make_shared<platform::TableViewCell>("Cell");
  const auto& group = assetGroups.at(static_cast<std::size_t>(indexPath.row));
  group->setAssetsFilter(platform::AssetsFilter::AllPhotos);
  cell->text = format("%@ (%ld)", {group->name(), group->numberOfAssets()});
  cell->image = nullptr;
  std::weak_ptr<platform::TableViewCell> shown = cell;
  // Posters are not kept: an album's newest photo may change between two showings.
  posterTickets_[cell.get()] = LumoThumbnails::shared().load(
      "", [group] { return group->posterImage(); },
      [shown](platform::Image poster) {
        if (auto c = shown.lock()) {
          c->image = std::move(poster);
          c->setNeedsDisplay();
        }
      });
  cell->accessory = platform::TableViewCellAccessory::DisclosureIndicator;
  return cell;
}

// The grid's settings are filled in before the push, because its viewDidLoad already reads the
// group, the filter delegate and immediateReturn. The photo filter is set again here, so the grid
// does not depend on the row having been drawn.
void LumoAlbumPickerController::didSelectRowAtIndexPath(platform::IndexPath indexPath) {
  auto grid = LumoAssetTablePicker::create();
  grid->parent = weakSelf<LumoAlbumPickerController>();
  const auto& group = assetGroups.at(static_cast<std::size_t>(indexPath.row));
  group->setAssetsFilter(platform::AssetsFilter::AllPhotos);
  grid->assetGroup = group;
  grid->assetPickerFilterDelegate = assetPickerFilterDelegate;
  grid->immediateReturn = immediateReturn;
  grid->singleSelection = singleSelection;
  if (auto* navigation = navigationController()) navigation->pushViewController(grid, true);
}

}  // namespace vyr
