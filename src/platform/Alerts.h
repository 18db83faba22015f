#pragma once
// Alerts with buttons, and popovers that show a screen pointing at a place in a view (tablets).
// Shown and answered on the main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/WebView.h"

namespace vyr::platform {

struct Alert;

class AlertDelegate {
 public:
  virtual ~AlertDelegate() = default;
  virtual void alertView(const Alert& alertView, long clickedButtonAtIndex) = 0;
};

// Buttons are numbered from 0: the cancel button first when there is one, then the others.
struct Alert {
  std::string title;
  std::string message;
  std::optional<std::string> cancelButtonTitle;
  std::vector<std::string> otherButtonTitles;
  std::weak_ptr<AlertDelegate> delegate;
};

class Alerts {
 public:
  virtual ~Alerts() = default;
  virtual void showAlert(std::shared_ptr<const Alert> alert) = 0;
  // Takes a shown alert away as if button `buttonIndex` was pressed (-1: none); its delegate
  // hears of it. Nothing happens when the alert is not shown.
  virtual void dismissAlert(const Alert& alert, long buttonIndex, bool animated) = 0;
};

// Permitted arrow directions, combinable.
inline constexpr int kPopoverArrowDirectionUp = 1;
inline constexpr int kPopoverArrowDirectionDown = 2;
inline constexpr int kPopoverArrowDirectionLeft = 4;
inline constexpr int kPopoverArrowDirectionRight = 8;
inline constexpr int kPopoverArrowDirectionAny = 15;

class Popover;

class PopoverDelegate {
 public:
  virtual ~PopoverDelegate() = default;
  // The user closed the popover (a tap outside it).
  virtual void popoverControllerDidDismissPopover(Popover& popover) = 0;
};

class Popover {
 public:
  virtual ~Popover() = default;
  virtual std::shared_ptr<ViewController> contentViewController() const = 0;
  virtual void setDelegate(std::weak_ptr<PopoverDelegate> delegate) = 0;
  // Shows the content pointing at `rect` in the coordinates of the superview of `view`.
  virtual void presentPopoverFromRect(Rect rect, std::shared_ptr<View> inSuperviewOf, int permittedArrowDirections,
                                      bool animated) = 0;
  virtual bool isPopoverVisible() const = 0;
  virtual void dismissPopoverAnimated(bool animated) = 0;
};

class Popovers {
 public:
  virtual ~Popovers() = default;
  // Whether the platform has popovers at all.
  virtual bool popoversAvailable() const = 0;
  // Precondition: popoversAvailable().
  virtual std::shared_ptr<Popover> createPopover(std::shared_ptr<ViewController> content) = 0;
};

}  // namespace vyr::platform
