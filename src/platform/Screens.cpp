/*
 * Keeps the state behind view controllers, navigation stacks, table cells and tables, and hands
 * what depends on the display to the current platform's Screens. Changes to a title, a button or a
 * stack are stored first and then announced through screenChanged, so a platform that redraws at
 * once reads the new state. A navigation controller passes appearance and rotation on to the top
 * of its stack.
 */
#include "platform/Screens.h"

#include <algorithm>

#include "platform/Platform.h"

namespace vyr::platform {

ViewController::~ViewController() = default;

Rect ViewController::viewBounds() const { return current().screens().viewBounds(*this); }

// The flag is set before the hook runs, so a call made from within viewDidLoad returns at once
// instead of recursing.
void ViewController::loadViewIfNeeded() {
  if (viewLoaded_) return;
  viewLoaded_ = true;
  viewDidLoad();
}

void ViewController::setNeedsStatusBarAppearanceUpdate() { current().screens().setNeedsStatusBarAppearanceUpdate(*this); }

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  current().screens().screenChanged(*this);
}

void ViewController::setRightBarButtonItem(std::optional<BarButtonItem> item) {
  rightBarButtonItem_ = std::move(item);
  current().screens().screenChanged(*this);
}

Rect Screens::viewBounds(const ViewController&) const {
  auto screen = current().device().screenBounds();
  return {0, 0, screen.width, screen.height};
}

// The root is not loaded here; that happens when the stack itself appears and viewWillAppear
// reveals the top.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  root->navigationController_ = this;
  stack_.push_back(std::move(root));
}

// Controllers are shared and may outlive the stack, so their raw back pointers are cleared.
NavigationController::~NavigationController() {
  for (auto& controller : stack_) controller->navigationController_ = nullptr;
}

// Relies on the stack holding at least one controller: the constructor adds the root and both pops
// stop at it.
void NavigationController::revealTop(bool animated) {
  const auto& top = stack_.back();
  top->loadViewIfNeeded();
  top->viewWillAppear(animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  controller->navigationController_ = this;
  stack_.push_back(std::move(controller));
  revealTop(animated);
  current().screens().screenChanged(*this);
}

void NavigationController::popViewController(bool animated) {
  if (stack_.size() < 2) return;
  stack_.back()->navigationController_ = nullptr;
  stack_.pop_back();
  revealTop(animated);
  current().screens().screenChanged(*this);
}

// The controllers in between are dropped without appearing: from a stack of four, three go and the
// root gets one viewWillAppear.
void NavigationController::popToRootViewController(bool animated) {
  if (stack_.size() < 2) return;
  while (stack_.size() > 1) {
    stack_.back()->navigationController_ = nullptr;
    stack_.pop_back();
  }
  revealTop(animated);
  current().screens().screenChanged(*this);
}

void NavigationController::viewWillAppear(bool animated) { revealTop(animated); }

void NavigationController::didRotateFromInterfaceOrientation(int fromOrientation) {
  stack_.back()->didRotateFromInterfaceOrientation(fromOrientation);
}

// Removing first keeps a view from being listed twice: adding a to [a, b] gives [b, a].
void TableViewCell::addSubview(const std::shared_ptr<ImageView>& view) {
  removeSubview(view);
  subviews_.push_back(view);
}

void TableViewCell::removeSubview(const std::shared_ptr<ImageView>& view) {
  subviews_.erase(std::remove(subviews_.begin(), subviews_.end(), view), subviews_.end());
}

void TableViewCell::tapped(Point location) {
  for (const auto& action : tapActions_) action(location);
}

TableView& TableViewController::tableView() {
  if (!tableView_) tableView_ = current().screens().createTableView(*this);
  return *tableView_;
}

}  // namespace vyr::platform
