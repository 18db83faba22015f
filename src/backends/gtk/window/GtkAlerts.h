#pragma once
// Alerts as GTK message dialogs over the app's window; a button press reaches the alert's
// delegate as a host event.
#include <map>
#include <memory>
#include <optional>

#include "platform/Alerts.h"

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"

namespace vyr::gtk {

class GtkRunLoop;

class GtkAlerts : public platform::Alerts {
 public:
  explicit GtkAlerts(GtkRunLoop& loop) : loop_(loop) {}
  void showAlert(std::shared_ptr<const platform::Alert> alert) override;
  void dismissAlert(const platform::Alert& alert, long buttonIndex, bool animated) override;
  // Takes the dialog away; the delegate hears of the button, when one was pressed.
  void close(const platform::Alert& alert, std::optional<long> buttonIndex);

 private:
  GtkRunLoop& loop_;
  // The dialogs up, by their alerts.
  std::map<const platform::Alert*, std::pair<std::shared_ptr<const platform::Alert>, GtkWidget*>> shown_;
  SignalScope answers_;  // no dialog's answer reaches alerts that went
};

// The platform's popovers belong to tablets; this platform answers as a phone and has none.
class GtkPopovers : public platform::Popovers {
 public:
  bool popoversAvailable() const override { return false; }
  std::shared_ptr<platform::Popover> createPopover(std::shared_ptr<platform::ViewController>) override { return nullptr; }
};

}  // namespace vyr::gtk
