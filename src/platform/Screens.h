#pragma once
// Screens shown over the container: view controllers presented modally, navigation stacks and
// tables. The controllers are the logic's own classes derived from the ones here; the platform
// draws them from what they hold and answer, and reports the user's taps, selections and
// rotations back through their hooks. Everything here lives on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"

namespace vyr::platform {

inline constexpr int kInterfaceOrientationPortrait = 1;
inline constexpr int kInterfaceOrientationPortraitUpsideDown = 2;
inline constexpr int kInterfaceOrientationLandscapeRight = 3;
inline constexpr int kInterfaceOrientationLandscapeLeft = 4;

enum class BarButtonSystemItem { Done, Cancel };

struct BarButtonItem {
  BarButtonSystemItem systemItem;
  Task action;  // run when the user taps the button
};

class NavigationController;

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // What a screen shows of the controller; the setters tell the platform it changed.
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const std::optional<BarButtonItem>& rightBarButtonItem() const { return rightBarButtonItem_; }
  void setRightBarButtonItem(std::optional<BarButtonItem> item);
  // The navigation controller whose stack holds this controller, or nullptr.
  NavigationController* navigationController() const { return navigationController_; }
  // The bounds of the controller's view as the platform lays it out now.
  Rect viewBounds() const;
  // Runs viewDidLoad the first time only.
  void loadViewIfNeeded();
  // Asks the platform to read prefersStatusBarHidden again.
  void setNeedsStatusBarAppearanceUpdate();

  // Hooks the platform calls.
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void didRotateFromInterfaceOrientation(int /*fromOrientation*/) {}
  virtual bool shouldAutorotateToInterfaceOrientation(int /*orientation*/) { return true; }
  virtual bool prefersStatusBarHidden() const { return false; }
  // The controller whose preference decides the status bar instead of this one; none: this one.
  virtual std::shared_ptr<const ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }

 protected:
  // This controller as the class derived from it, weakly, for work that may outlive it.
  template <class Self>
  std::weak_ptr<Self> weakSelf() {
    return std::static_pointer_cast<Self>(shared_from_this());
  }

 private:
  friend class NavigationController;
  std::string title_;
  std::optional<BarButtonItem> rightBarButtonItem_;
  NavigationController* navigationController_ = nullptr;
  bool viewLoaded_ = false;
};

// A stack of controllers of which the top one is shown; it owns the controllers it holds.
class NavigationController : public ViewController {
 public:
  explicit NavigationController(std::shared_ptr<ViewController> root);
  ~NavigationController() override;

  // The pushed controller loads its view and appears.
  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // The back button: the top controller is dropped (never the root).
  void popViewController(bool animated);
  void popToRootViewController(bool animated);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  const std::shared_ptr<ViewController>& topViewController() const { return stack_.back(); }

  // The stack appears and rotates with its top controller.
  void viewWillAppear(bool animated) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

 private:
  void revealTop(bool animated);
  std::vector<std::shared_ptr<ViewController>> stack_;
};

struct IndexPath {
  int section = 0;
  int row = 0;
  bool operator==(const IndexPath&) const = default;
};

class ImageView {
 public:
  explicit ImageView(Image picture) : image(std::move(picture)) {}
  Image image;
  Rect frame;
  bool hidden = false;
};

enum class TableViewCellAccessory { None, DisclosureIndicator };

// One row of a table, in the default style (a text and a picture) with views on top.
class TableViewCell {
 public:
  explicit TableViewCell(std::string reuseIdentifier) : reuseIdentifier_(std::move(reuseIdentifier)) {}
  virtual ~TableViewCell() = default;
  TableViewCell(const TableViewCell&) = delete;
  TableViewCell& operator=(const TableViewCell&) = delete;

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  std::string text;
  Image image;
  TableViewCellAccessory accessory = TableViewCellAccessory::None;

  // Views drawn over the content, in order; adding one that is there moves it to the top.
  void addSubview(const std::shared_ptr<ImageView>& view);
  void removeSubview(const std::shared_ptr<ImageView>& view);
  const std::vector<std::shared_ptr<ImageView>>& subviews() const { return subviews_; }

  // Given by the table: its width by the row's height.
  Rect bounds() const { return bounds_; }
  void setBounds(Rect bounds) { bounds_ = bounds; }

  // A tap recognizer on the whole cell; its action gets the tap's place in the cell.
  void addTapRecognizer(std::function<void(Point)> action) { tapActions_.push_back(std::move(action)); }

  // Called by the platform: before the cell is drawn at its bounds, and when the user taps it.
  virtual void layoutSubviews() {}
  void tapped(Point location);

  // What the cell shows changed after it was laid out (a picture arrived, a view was hidden):
  // the platform draws it again. The platform that shows the cell sets what that does.
  void setNeedsDisplay() {
    if (needsDisplay_) needsDisplay_();
  }
  void onNeedsDisplay(Task redraw) { needsDisplay_ = std::move(redraw); }

 private:
  std::string reuseIdentifier_;
  Task needsDisplay_;
  std::vector<std::shared_ptr<ImageView>> subviews_;
  std::vector<std::function<void(Point)>> tapActions_;
  Rect bounds_;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// The platform's table of a TableViewController; it asks its controller for the rows.
class TableView {
 public:
  virtual ~TableView() = default;
  virtual void reloadData() = 0;
  // As the controller answered at the last reload.
  virtual int numberOfSections() const = 0;
  virtual int numberOfRowsInSection(int section) const = 0;
  virtual void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated) = 0;
  // A cell of that identifier that is no longer shown, or nullptr.
  virtual std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier) = 0;
  virtual void setSeparatorsShown(bool shown) = 0;
  virtual void setAllowsSelection(bool allows) = 0;
};

class TableViewController : public ViewController {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}
  TableViewStyle style() const { return style_; }
  // Made by the platform on first use.
  TableView& tableView();

  // What the table asks.
  virtual int numberOfSectionsInTableView() { return 1; }
  virtual int numberOfRowsInSection(int section) = 0;
  virtual double heightForRowAtIndexPath(IndexPath /*indexPath*/) { return 44; }
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) = 0;
  virtual void didSelectRowAtIndexPath(IndexPath /*indexPath*/) {}

 private:
  TableViewStyle style_;
  std::unique_ptr<TableView> tableView_;
};

class Screens {
 public:
  virtual ~Screens() = default;
  // Shows the controller over the container (over what is presented already, if anything):
  // it loads its view and appears. `completion`, when given, runs once it is on screen.
  virtual void presentViewController(std::shared_ptr<ViewController> controller, bool animated, Task completion) = 0;
  // Takes the controller and what is presented over it off the screen; `completion`, when
  // given, runs afterwards, also when the controller was not presented.
  virtual void dismissViewController(const ViewController& controller, bool animated, Task completion) = 0;
  virtual std::unique_ptr<TableView> createTableView(TableViewController& controller) = 0;
  // Screens fill the device's screen unless a platform lays them out otherwise.
  virtual Rect viewBounds(const ViewController& controller) const;
  virtual void setNeedsStatusBarAppearanceUpdate(const ViewController& controller) = 0;
  // What the controller shows changed (its title, its button, its navigation stack, its table's
  // rows). A platform that draws screens redraws what shows it; the default draws nothing.
  virtual void screenChanged(const ViewController& /*controller*/) {}
};

}  // namespace vyr::platform
