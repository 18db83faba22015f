#pragma once
// The table of a table controller on the desktop: a scrolled area that makes only the rows in
// view and a screen's height around them, each drawn from its cell (its picture, its text, the
// disclosure mark, and its views at their frames, in order). Rows leaving that band go back to
// the reuse pool; a cell that says it changed is drawn again. Taps reach the cell with their
// place in it, then the controller's row selection when the table allows it.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "platform/CountedTableView.h"

namespace vyr::gtk {

class GtkTableView : public platform::CountedTableView {
 public:
  using HostEntry = std::function<void(platform::Task)>;
  GtkTableView(platform::TableViewController& controller, platform::Screens& screens, HostEntry host);
  ~GtkTableView() override;

  void reloadData() override;
  // Shown when the rows are next laid out in a view of known height.
  void scrollToRowAtIndexPath(platform::IndexPath indexPath, platform::TableViewScrollPosition position, bool animated) override;
  void setSeparatorsShown(bool) override {}
  void setAllowsSelection(bool allows) override { allowsSelection_ = allows; }

  // A new widget showing the rows; the one made before no longer does.
  GtkWidget* makeBody();

 private:
  struct Row {
    std::shared_ptr<platform::TableViewCell> cell;
    GtkWidget* box = nullptr;
  };
  void showRowsInView();
  void addRow(std::size_t index);
  void drawRow(Row& row);
  void dropRow(std::map<std::size_t, Row>::iterator it);
  void recycleShownCells() override;
  void letBodyGo();
  GtkWidget* pictureIn(const Bytes& bytes, int width, int height) const;

  platform::Screens& screens_;
  HostEntry host_;
  bool allowsSelection_ = true;
  // Handlers of widgets that may outlive this table hold it weakly.
  std::shared_ptr<GtkTableView*> self_ = std::make_shared<GtkTableView*>(this);
  Ref<GtkWidget> layout_;
  Ref<GtkAdjustment> scroll_;
  double width_ = 0;
  std::vector<platform::IndexPath> paths_;  // every row, in order
  std::vector<double> tops_;                // where each row starts; one more: the end
  std::map<std::size_t, Row> rows_;         // the rows made, by their place in paths_
  std::optional<std::pair<std::size_t, platform::TableViewScrollPosition>> scrollWanted_;
};

}  // namespace vyr::gtk
