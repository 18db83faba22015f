/*
 * Keeps presented controllers as a stack, popovers as weak pointers, and each image picker's first
 * screen in a map keyed by the picker's address. Presenting a controller and showing a hidden
 * popover both go through appear(), which loads the view and, for a picker, tells its delegate
 * about that screen. The methods that play the user look up the visible picker or popover and call
 * its delegate within the same call, while completions wait for the run loop.
 */
#include "backends/sim/SimScreens.h"

#include <algorithm>

#include "backends/sim/SimPlatform.h"
#include "platform/Platform.h"

namespace vyr::sim {
namespace {

// An empty task is dropped here, so callers can pass on a completion without checking it.
void later(platform::Task task) {
  if (task) platform::current().runLoop().post(std::move(task));
}

}  // namespace

void SimTableView::recycleShownCells() {
  for (auto& [row, cell] : shown_) recycle(cell);
  shown_.clear();
}

void SimTableView::scrollToRowAtIndexPath(platform::IndexPath indexPath, platform::TableViewScrollPosition position,
                                          bool animated) {
  scrolls.push_back({indexPath, position, animated});
}

std::vector<std::shared_ptr<platform::TableViewCell>> SimTableView::showRows(int section, int first, int count) {
  // Half-open range: first 2 and count 3 keep rows 2, 3 and 4 of this section, and cells of other
  // sections always leave.
  auto inView = [&](const std::pair<int, int>& key) { return key.first == section && key.second >= first && key.second < first + count; };
  // Cells leaving the view are recycled before new ones are asked for, so the rows coming in can
  // reuse them. erase() returns the next iterator because the erased one is no longer valid.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (inView(it->first)) {
      ++it;
    } else {
      recycle(it->second);
      it = shown_.erase(it);
    }
  }
  std::vector<std::shared_ptr<platform::TableViewCell>> cells;
  // Clamps the range to the rows that exist: first 2 and count 3 in a section of four rows give
  // min(5, 4) = 4, so rows 2 and 3 are returned.
  int last = std::min(first + count, numberOfRowsInSection(section));
  for (int row = std::max(first, 0); row < last; ++row) {
    // operator[] inserts an empty pointer for a row not yet shown, and the reference lets the next
    // line fill it in place. A row still in view keeps its cell.
    auto& cell = shown_[{section, row}];
    if (!cell) cell = cellComingIntoView({section, row});
    cells.push_back(cell);
  }
  return cells;
}

void SimTableView::selectRow(platform::IndexPath indexPath) { controller_.didSelectRowAtIndexPath(indexPath); }

void SimScreens::appear(const std::shared_ptr<platform::ViewController>& controller, bool animated) {
  controller->loadViewIfNeeded();
  controller->viewWillAppear(animated);
  auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(controller);
  if (!picker) return;
  // The entry lasts until the picker is dismissed, so appearing again reuses the same screen,
  // though the delegate is told each time.
  auto& screen = pickerScreens_[picker.get()];
  if (!screen) {
    screen = std::make_shared<platform::ViewController>();
    screen->setTitle(picker->sourceType == platform::kImagePickerSourceCamera ? "Camera" : "Photos");
  }
  if (auto delegate = picker->delegate.lock()) delegate->navigationController(*picker, *screen, animated);
}

void SimScreens::presentViewController(std::shared_ptr<platform::ViewController> controller, bool animated,
                                       platform::Task completion) {
  // Pushed before appear(), so callbacks made while the controller appears already find it in
  // topPresented().
  presented_.push_back(controller);
  appear(controller, animated);
  later(std::move(completion));
}

void SimScreens::dismissViewController(const platform::ViewController& controller, bool, platform::Task completion) {
  auto it = std::find_if(presented_.begin(), presented_.end(), [&](const auto& c) { return c.get() == &controller; });
  // Everything presented above the controller goes with it: with A, B and C up, dismissing B
  // leaves A. Picker screens are erased first, while the stack still holds the pointers used as
  // keys. For a controller that is not on the stack both steps do nothing, and the completion is
  // still posted.
  for (auto gone = it; gone != presented_.end(); ++gone) pickerScreens_.erase(gone->get());
  presented_.erase(it, presented_.end());
  later(std::move(completion));
}

std::unique_ptr<platform::TableView> SimScreens::createTableView(platform::TableViewController& controller) {
  return std::make_unique<SimTableView>(controller);
}

void SimScreens::setNeedsStatusBarAppearanceUpdate(const platform::ViewController& controller) {
  // Follows the chain of children to the last one, which names no further child; its preference
  // decides, not that of the controller passed in.
  const platform::ViewController* deciding = &controller;
  while (auto child = deciding->childViewControllerForStatusBarHidden()) deciding = child.get();
  statusBar_.setHidden(deciding->prefersStatusBarHidden());
}

std::shared_ptr<platform::Popover> SimScreens::createPopover(std::shared_ptr<platform::ViewController> content) {
  auto popover = std::make_shared<SimPopover>(*this, std::move(content));
  popovers_.push_back(popover);
  return popover;
}

std::shared_ptr<platform::ViewController> SimScreens::topPresented() const {
  return presented_.empty() ? nullptr : presented_.back();
}

std::vector<std::shared_ptr<SimPopover>> SimScreens::popovers() const {
  std::vector<std::shared_ptr<SimPopover>> alive;
  // The display does not own popovers, so those already released are skipped.
  for (const auto& weak : popovers_)
    if (auto popover = weak.lock()) alive.push_back(popover);
  return alive;
}

std::shared_ptr<SimPopover> SimScreens::visiblePopover() const {
  for (const auto& popover : popovers())
    if (popover->isPopoverVisible()) return popover;
  return nullptr;
}

std::shared_ptr<platform::ImagePickerController> SimScreens::visibleImagePicker() const {
  // A picker in a popover wins over a presented one. A visible popover with other content does not
  // end the search, which falls back to the top of the stack.
  if (auto popover = visiblePopover()) {
    if (auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(popover->contentViewController()))
      return picker;
  }
  return std::dynamic_pointer_cast<platform::ImagePickerController>(topPresented());
}

std::shared_ptr<platform::ViewController> SimScreens::pickerScreen(const platform::ImagePickerController& picker) const {
  auto it = pickerScreens_.find(&picker);
  return it == pickerScreens_.end() ? nullptr : it->second;
}

SimTableView& SimScreens::tableOf(platform::TableViewController& controller) {
  return static_cast<SimTableView&>(controller.tableView());
}

bool SimScreens::pickMedia(const platform::PickedMedia& info) {
  auto picker = visibleImagePicker();
  // The locked pointers keep picker and delegate alive during the call, even if the delegate
  // dismisses the picker in it.
  auto delegate = picker ? picker->delegate.lock() : nullptr;
  if (!delegate) return false;
  delegate->imagePickerController(*picker, info);
  return true;
}

bool SimScreens::cancelPicker() {
  auto picker = visibleImagePicker();
  auto delegate = picker ? picker->delegate.lock() : nullptr;
  if (!delegate) return false;
  delegate->imagePickerControllerDidCancel(*picker);
  return true;
}

bool SimScreens::failPicker(const platform::Error& error) {
  auto picker = visibleImagePicker();
  auto delegate = picker ? picker->delegate.lock() : nullptr;
  if (!delegate) return false;
  delegate->imagePickerController(*picker, error);
  return true;
}

bool SimScreens::closePopover() {
  auto popover = visiblePopover();
  if (!popover) return false;
  // Hidden before the delegate is told, so the delegate already sees the popover as closed. Unlike
  // dismissPopoverAnimated(), this leaves the dismissals count alone.
  popover->visible_ = false;
  if (auto delegate = popover->delegate()) delegate->popoverControllerDidDismissPopover(*popover);
  return true;
}

void SimScreens::rotate(int fromOrientation) {
  // Iterates over a copy, because a controller may present or dismiss screens while handling the
  // turn.
  auto shown = presented_;
  for (const auto& controller : shown) controller->didRotateFromInterfaceOrientation(fromOrientation);
}

void SimPopover::presentPopoverFromRect(platform::Rect rect, std::shared_ptr<platform::View> inSuperviewOf,
                                        int permittedArrowDirections, bool animated) {
  presentations.push_back({rect, std::move(inSuperviewOf), permittedArrowDirections});
  // Presenting a visible popover again only records the new position; its content does not appear
  // a second time.
  if (visible_) return;
  visible_ = true;
  display_.appear(content_, animated);
}

void SimPopover::dismissPopoverAnimated(bool) {
  ++dismissals;
  visible_ = false;
  display_.pickerScreens_.erase(content_.get());
}

}  // namespace vyr::sim
