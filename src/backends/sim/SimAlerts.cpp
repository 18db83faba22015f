#include "backends/sim/SimAlerts.h"

namespace vyr::sim {

void SimAlerts::showAlert(std::shared_ptr<const platform::Alert> alert) {
  shown_.push_back(alert);
  visible_.push_back(std::move(alert));
}

bool SimAlerts::pressButton(long index) {
  if (visible_.empty()) return false;
  auto alert = visible_.back();
  long buttons = static_cast<long>(alert->otherButtonTitles.size()) + (alert->cancelButtonTitle ? 1 : 0);
  if (index < 0 || index >= buttons) return false;
  visible_.pop_back();
  if (auto delegate = alert->delegate.lock()) delegate->alertView(*alert, index);
  return true;
}

}  // namespace vyr::sim
