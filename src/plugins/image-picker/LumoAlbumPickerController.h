#pragma once
// The list of the photo library's albums, the saved photos album ("Camera Roll") first;
// choosing one shows its photo grid. Each row's poster shows once it has been read.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/PhotoLibrary.h"
#include "platform/Screens.h"
#include "plugins/image-picker/LumoDelegates.h"
#include "plugins/image-picker/LumoThumbnails.h"

namespace vyr {

class LumoAlbumPickerController : public platform::TableViewController, public LumoAssetSelectionDelegate {
 public:
  explicit LumoAlbumPickerController(platform::TableViewStyle style = platform::TableViewStyle::Plain)
      : TableViewController(style) {}

  void viewDidLoad() override;
  void reloadTableView();
  // Both forwarded to the picker controller.
  bool shouldSelectAsset(const LumoAsset& asset, std::size_t previousCount) override;
  void selectedAssets(const std::vector<std::shared_ptr<platform::LibraryAsset>>& assets) override;

  int numberOfRowsInSection(int section) override;
  double heightForRowAtIndexPath(platform::IndexPath indexPath) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::IndexPath indexPath) override;

  std::weak_ptr<LumoAssetSelectionDelegate> parent;
  // The row number is the index into this list, so a change to it needs a table reload.
  std::vector<std::shared_ptr<platform::LibraryGroup>> assetGroups;
  // This flag, the next one and the filter delegate are copied to the grid when a row is tapped,
  // so later changes do not reach an open grid.
  bool singleSelection = false;
  bool immediateReturn = false;
  std::weak_ptr<LumoAssetPickerFilterDelegate> assetPickerFilterDelegate;
  // Not owned; null until viewDidLoad sets it.
  platform::PhotoLibrary* library = nullptr;

 private:
  void addGroup(const std::shared_ptr<platform::LibraryGroup>& group);
  void showError(const platform::Error& error);
  // The poster read for each cell; a cell given another row lets its earlier request go.
  std::unordered_map<const platform::TableViewCell*, LumoThumbnails::Ticket> posterTickets_;
};

}  // namespace vyr
