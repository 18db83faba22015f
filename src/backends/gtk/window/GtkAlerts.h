#pragma once
// Alerts as GTK message dialogs over the app's window; a button press reaches the alert's
// delegate as a host event.
#include <memory>

#include "platform/Alerts.h"

namespace vyr::gtk {

class GtkRunLoop;

class GtkAlerts : public platform::Alerts {
 public:
  explicit GtkAlerts(GtkRunLoop& loop) : loop_(loop) {}
  void showAlert(std::shared_ptr<const platform::Alert> alert) override;

 private:
  GtkRunLoop& loop_;
};

// The platform's popovers belong to tablets; this platform answers as a phone and has none.
class GtkPopovers : public platform::Popovers {
 public:
  bool popoversAvailable() const override { return false; }
  std::shared_ptr<platform::Popover> createPopover(std::shared_ptr<platform::ViewController>) override { return nullptr; }
};

}  // namespace vyr::gtk
