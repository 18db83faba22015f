#pragma once
// Alerts on the simulated display: each shown alert is recorded and stays up until a test
// presses one of its buttons, as the user would. Main thread only.
#include <memory>
#include <vector>

#include "platform/Alerts.h"

namespace vyr::sim {

class SimAlerts : public platform::Alerts {
 public:
  void showAlert(std::shared_ptr<const platform::Alert> alert) override;
  void dismissAlert(const platform::Alert& alert, long buttonIndex, bool animated) override;

  // Every alert shown, in order.
  const std::vector<std::shared_ptr<const platform::Alert>>& shown() const { return shown_; }
  // The alerts still up, oldest first.
  const std::vector<std::shared_ptr<const platform::Alert>>& visible() const { return visible_; }
  // The user presses button `index` of the newest alert still up: it goes away and its
  // delegate hears of it. False, doing nothing, when no alert is up or it has no such button.
  bool pressButton(long index);

 private:
  std::vector<std::shared_ptr<const platform::Alert>> shown_;
  std::vector<std::shared_ptr<const platform::Alert>> visible_;
};

}  // namespace vyr::sim
