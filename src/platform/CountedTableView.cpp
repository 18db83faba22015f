/*
 * Keeps the row counts from the last reload, so they stay fixed until the next one, and moves
 * cells between the controller, the screen and the reuse pool.
 */
#include "platform/CountedTableView.h"

#include <algorithm>

namespace vyr::platform {

void CountedTableView::reloadData() {
  ++reloadCount;
  // Runs while rows_ still holds the old counts, which the shown cells were made for.
  recycleShownCells();
  rows_.clear();
  int sections = controller_.numberOfSectionsInTableView();
  for (int s = 0; s < sections; ++s) rows_.push_back(controller_.numberOfRowsInSection(s));
}

int CountedTableView::numberOfRowsInSection(int section) const {
  return section >= 0 && section < numberOfSections() ? rows_[static_cast<std::size_t>(section)] : 0;
}

std::shared_ptr<TableViewCell> CountedTableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  // The first match leaves the pool, so two rows cannot be handed the same cell.
  auto it = std::find_if(reusable_.begin(), reusable_.end(), [&](const auto& c) { return c->reuseIdentifier() == identifier; });
  if (it == reusable_.end()) return nullptr;
  auto cell = *it;
  reusable_.erase(it);
  return cell;
}

std::shared_ptr<TableViewCell> CountedTableView::cellComingIntoView(IndexPath indexPath) {
  auto cell = controller_.cellForRowAtIndexPath(indexPath);
  if (!cell) return nullptr;
  cell->setBounds({0, 0, controller_.viewBounds().width, controller_.heightForRowAtIndexPath(indexPath)});
  // Layout follows setBounds because it needs the new size.
  cell->layoutSubviews();
  return cell;
}

}  // namespace vyr::platform
