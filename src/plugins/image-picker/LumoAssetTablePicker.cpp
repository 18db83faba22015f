/*
 * Shows one album's photos as rows of thumbnails and reports the chosen ones to its parent.
 * Loading the view starts preparePhotos, which reads the album on the background queue and posts
 * the finished list to the run loop, where the filter is applied and showPhotos fills the table. A
 * tap comes back from the photo's record as shouldSelectAsset and then assetSelected. The result
 * leaves through doneAction, or straight after the tap when immediateReturn is set.
 */
#include "plugins/image-picker/LumoAssetTablePicker.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/ThreadChecks.h"
#include "plugins/image-picker/LumoAssetCell.h"
#include "plugins/image-picker/LumoGridLayout.h"

namespace vyr {

std::shared_ptr<LumoAssetTablePicker> LumoAssetTablePicker::create() { return std::make_shared<LumoAssetTablePicker>(); }

void LumoAssetTablePicker::viewDidLoad() {
  tableView().setSeparatorsShown(false);
  tableView().setAllowsSelection(false);
  lumoAssets.clear();
  if (!immediateReturn) {
    auto self = weakSelf<LumoAssetTablePicker>();
    setRightBarButtonItem(platform::BarButtonItem{platform::BarButtonSystemItem::Done, [self] {
                                                    if (auto me = self.lock()) me->doneAction();
                                                  }});
    setTitle("Loading...");
  }
  preparePhotos();
}

void LumoAssetTablePicker::preparePhotos() {
  auto self = weakSelf<LumoAssetTablePicker>();
  std::weak_ptr<LumoAssetDelegate> asParent = self;
  // Copied so that the worker reads no member of this controller, which may be gone by then. The
  // run loop is captured by reference and must outlive the job.
  auto group = assetGroup;
  auto filter = assetPickerFilterDelegate;
  auto& platform = platform::current();
  platform::RunLoop& loop = platform.runLoop();
  // The list is built apart and handed over whole, so the table never reads a list that a
  // worker is still filling.
  platform.backgroundQueue().submit([self, asParent, group, filter, &loop] {
    platform::assertBackgroundThread();
    std::vector<std::shared_ptr<LumoAsset>> assets;
    if (group) {
      group->enumerateAssets([&](const std::shared_ptr<platform::LibraryAsset>& asset) {
        if (!asset) return;
        auto record = std::make_shared<LumoAsset>(asset);
        record->parent = asParent;
        assets.push_back(std::move(record));
      });
    }
    loop.post([self, filter, assets = std::move(assets)]() mutable {
      auto me = self.lock();
      if (!me) return;
      // The filter answers on the main thread, where its screens live.
      if (auto f = filter.lock()) {
        // A true answer from the filter removes the photo.
        std::erase_if(assets, [&](const auto& record) { return f->assetTablePicker(*me, *record); });
      }
      me->showPhotos(std::move(assets));
    });
  });
}

void LumoAssetTablePicker::showPhotos(std::vector<std::shared_ptr<LumoAsset>> assets) {
  lumoAssets = std::move(assets);
  auto& table = tableView();
  table.reloadData();
  int sections = table.numberOfSections();
  // Either count can be 0, as for an empty album, and count - 1 would then be no valid index.
  if (sections > 0) {
    int rows = table.numberOfRowsInSection(sections - 1);
    if (rows > 0)
      table.scrollToRowAtIndexPath({sections - 1, rows - 1}, platform::TableViewScrollPosition::Bottom, false);
  }
  setTitle(singleSelection ? "Pick Photo" : "Pick Photos");
}

void LumoAssetTablePicker::viewWillAppear(bool) { columns = gridColumnsForWidth(viewBounds().width); }

// A new column count regroups the photos into other rows, so the table must be reloaded.
void LumoAssetTablePicker::didRotateFromInterfaceOrientation(int) {
  columns = gridColumnsForWidth(viewBounds().width);
  tableView().reloadData();
}

int LumoAssetTablePicker::numberOfRowsInSection(int) {
  // The table may ask before a width has set the columns. The fallback is stored, so
  // assetsForIndexPath divides the rows by the same number.
  if (columns <= 0) columns = 4;
  return gridRowCount(lumoAssets.size(), columns);
}

double LumoAssetTablePicker::heightForRowAtIndexPath(platform::IndexPath) { return kGridRowHeight; }

std::vector<std::shared_ptr<LumoAsset>> LumoAssetTablePicker::assetsForIndexPath(platform::IndexPath indexPath) const {
  if (columns <= 0) return {};
  auto range = gridRowRange(indexPath.row, columns, lumoAssets.size());
  auto first = lumoAssets.begin() + static_cast<std::ptrdiff_t>(range.start);
  return {first, first + static_cast<std::ptrdiff_t>(range.length)};
}

std::shared_ptr<platform::TableViewCell> LumoAssetTablePicker::cellForRowAtIndexPath(platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<LumoAssetCell>(tableView().dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) cell = LumoAssetCell::initWithStyle("Cell");
  cell->setAssets(assetsForIndexPath(indexPath));
  return cell;
}

// The photos go out in the order of the grid, not of the taps, and an empty list is sent when none
// is selected.
void LumoAssetTablePicker::doneAction() {
  std::vector<std::shared_ptr<platform::LibraryAsset>> chosen;
  for (const auto& record : lumoAssets)
    if (record->selected()) chosen.push_back(record->asset);
  if (auto p = parent.lock()) p->selectedAssets(chosen);
}

std::size_t LumoAssetTablePicker::totalSelectedAssets() const {
  return static_cast<std::size_t>(std::count_if(lumoAssets.begin(), lumoAssets.end(), [](const auto& r) { return r->selected(); }));
}

// The record asks before it marks itself, so with two photos selected a tap on a third passes a
// count of 2. Without a parent the selection is allowed.
bool LumoAssetTablePicker::shouldSelectAsset(const LumoAsset& asset) {
  auto p = parent.lock();
  return !p || p->shouldSelectAsset(asset, totalSelectedAssets());
}

void LumoAssetTablePicker::assetSelected(const LumoAsset& asset) {
  if (singleSelection) {
    // Deselecting does not call back into the grid, so this loop cannot re-enter itself. The new
    // photo is recognised by its address.
    for (const auto& record : lumoAssets)
      if (record.get() != &asset) record->setSelected(false);
  }
  if (immediateReturn) {
    std::weak_ptr<LumoAssetSelectionDelegate> target = parent;
    std::vector<std::shared_ptr<platform::LibraryAsset>> chosen{asset.asset};
    // Posted so that the tap is handled to its end before the parent acts on the choice. The task
    // holds a weak parent and its own copy of the photo, so it does not need this grid to exist.
    platform::current().runLoop().post([target, chosen] {
      if (auto p = target.lock()) p->selectedAssets(chosen);
    });
  }
}

}  // namespace vyr
