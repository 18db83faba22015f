#pragma once
// What every platform's table does alike: it holds the row counts the controller gave at the
// last reload, makes the cells of rows coming into view, and keeps the cells that left the
// screen for reuse. A backend adds how the rows are shown.
#include <memory>
#include <string>
#include <vector>

#include "platform/Screens.h"

namespace vyr::platform {

class CountedTableView : public TableView {
 public:
  explicit CountedTableView(TableViewController& controller) : controller_(controller) {}
  // Counts the rows anew; the cells shown go back to the reuse pool.
  void reloadData() override;
  int numberOfSections() const override { return static_cast<int>(rows_.size()); }
  int numberOfRowsInSection(int section) const override;
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier) override;

  int reloadCount = 0;

 protected:
  // The controller's cell for the row, sized to the table's width and the row's height and laid
  // out; none when the controller gives none.
  std::shared_ptr<TableViewCell> cellComingIntoView(IndexPath indexPath);
  // A cell that left the screen, for dequeueReusableCellWithIdentifier.
  void recycle(std::shared_ptr<TableViewCell> cell) { reusable_.push_back(std::move(cell)); }
  // Hands every cell on screen to `recycle`; reloadData calls it first.
  virtual void recycleShownCells() = 0;

  TableViewController& controller_;

 private:
  std::vector<int> rows_;
  std::vector<std::shared_ptr<TableViewCell>> reusable_;
};

}  // namespace vyr::platform
