#pragma once
// What the simulated display shows over the container: presented screens, popovers and the
// tables inside them, with the user's side for tests to play (pick or cancel in an image picker,
// close a popover, show rows of a table, rotate). Screens appear at once; the completions of
// presenting and dismissing run as later main-thread events, as after an animation. Main thread
// only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Alerts.h"
#include "platform/ImagePicker.h"
#include "platform/CountedTableView.h"
#include "platform/Screens.h"
#include "platform/StatusBar.h"

namespace vyr::sim {


class SimTableView : public platform::CountedTableView {
 public:
  using CountedTableView::CountedTableView;
  void scrollToRowAtIndexPath(platform::IndexPath indexPath, platform::TableViewScrollPosition position,
                              bool animated) override;
  void setSeparatorsShown(bool shown) override { separatorsShown = shown; }
  void setAllowsSelection(bool allows) override { allowsSelection = allows; }

  // The user scrolls rows [first, first + count) of a section into view: the cells of other
  // rows go to the reuse pool, each row not yet shown is asked of the controller, sized to the
  // table's width and the row's height, and laid out. The cells in row order.
  std::vector<std::shared_ptr<platform::TableViewCell>> showRows(int section, int first, int count);
  // The user selects a row.
  void selectRow(platform::IndexPath indexPath);

  struct Scroll {
    platform::IndexPath indexPath;
    platform::TableViewScrollPosition position;
    bool animated;
  };
  std::vector<Scroll> scrolls;
  bool separatorsShown = true;
  bool allowsSelection = true;

 private:
  void recycleShownCells() override;
  std::map<std::pair<int, int>, std::shared_ptr<platform::TableViewCell>> shown_;
};

class SimPopover;

class SimScreens : public platform::Screens, public platform::Popovers {
 public:
  // A screen shown over the container that prefers the status bar hidden hides it.
  explicit SimScreens(platform::StatusBar& statusBar) : statusBar_(statusBar) {}

  // platform::Screens
  void presentViewController(std::shared_ptr<platform::ViewController> controller, bool animated,
                             platform::Task completion) override;
  void dismissViewController(const platform::ViewController& controller, bool animated,
                             platform::Task completion) override;
  std::unique_ptr<platform::TableView> createTableView(platform::TableViewController& controller) override;
  void setNeedsStatusBarAppearanceUpdate(const platform::ViewController& controller) override;

  // platform::Popovers
  bool popoversAvailable() const override { return hasPopovers; }
  std::shared_ptr<platform::Popover> createPopover(std::shared_ptr<platform::ViewController> content) override;

  // What is on the display.
  const std::vector<std::shared_ptr<platform::ViewController>>& presented() const { return presented_; }
  std::shared_ptr<platform::ViewController> topPresented() const;
  std::vector<std::shared_ptr<SimPopover>> popovers() const;
  std::shared_ptr<SimPopover> visiblePopover() const;
  // The image picker the user sees (in a visible popover, or the top presented screen), or nullptr.
  std::shared_ptr<platform::ImagePickerController> visibleImagePicker() const;
  // The screen of its own that a picker shows first (its title is what the user reads).
  std::shared_ptr<platform::ViewController> pickerScreen(const platform::ImagePickerController& picker) const;
  // The table of a table screen, as this display made it.
  static SimTableView& tableOf(platform::TableViewController& controller);

  // The user's side. Each returns false, doing nothing, when there is nothing to act on.
  bool pickMedia(const platform::PickedMedia& info);
  bool cancelPicker();
  // The picker's source fails (a camera that stops).
  bool failPicker(const platform::Error& error);
  // A tap outside the visible popover: it closes and its delegate hears of it.
  bool closePopover();
  // The device turns: screens on display hear of it (the device's screen facts give the new
  // bounds).
  void rotate(int fromOrientation);

  bool hasPopovers = true;

 private:
  friend class SimPopover;
  // A screen coming on the display loads its view and appears; a picker shows its own screen.
  void appear(const std::shared_ptr<platform::ViewController>& controller, bool animated);
  platform::StatusBar& statusBar_;
  std::vector<std::shared_ptr<platform::ViewController>> presented_;
  std::vector<std::weak_ptr<SimPopover>> popovers_;
  std::map<const platform::ViewController*, std::shared_ptr<platform::ViewController>> pickerScreens_;
};

class SimPopover : public platform::Popover {
 public:
  SimPopover(SimScreens& display, std::shared_ptr<platform::ViewController> content)
      : display_(display), content_(std::move(content)) {}
  std::shared_ptr<platform::ViewController> contentViewController() const override { return content_; }
  void setDelegate(std::weak_ptr<platform::PopoverDelegate> delegate) override { delegate_ = std::move(delegate); }
  void presentPopoverFromRect(platform::Rect rect, std::shared_ptr<platform::View> inSuperviewOf, int permittedArrowDirections,
                              bool animated) override;
  bool isPopoverVisible() const override { return visible_; }
  void dismissPopoverAnimated(bool animated) override;

  std::shared_ptr<platform::PopoverDelegate> delegate() const { return delegate_.lock(); }
  struct Presentation {
    platform::Rect rect;
    std::shared_ptr<platform::View> inSuperviewOf;
    int permittedArrowDirections;
  };
  // Every presentation, in order (a repositioned popover is presented again).
  std::vector<Presentation> presentations;
  int dismissals = 0;

 private:
  friend class SimScreens;
  SimScreens& display_;
  std::shared_ptr<platform::ViewController> content_;
  std::weak_ptr<platform::PopoverDelegate> delegate_;
  bool visible_ = false;
};

}  // namespace vyr::sim
