/*
 * Keeps alerts in two lists, a full history and those still up; an alert leaves the second list
 * before its delegate is called, so the delegate may show another alert from inside the callback.
 */
#include "backends/sim/SimAlerts.h"

#include <algorithm>

namespace vyr::sim {

void SimAlerts::showAlert(std::shared_ptr<const platform::Alert> alert) {
  shown_.push_back(alert);
  visible_.push_back(std::move(alert));
}

void SimAlerts::dismissAlert(const platform::Alert& alert, long buttonIndex, bool) {
  auto it = std::find_if(visible_.begin(), visible_.end(), [&](const auto& shown) { return shown.get() == &alert; });
  if (it == visible_.end()) return;
  // Copied first because erase makes the iterator invalid, while the delegate call still needs the
  // alert.
  auto dismissed = *it;
  visible_.erase(it);
  if (auto delegate = dismissed->delegate.lock()) delegate->alertView(*dismissed, buttonIndex);
}

bool SimAlerts::pressButton(long index) {
  if (visible_.empty()) return false;
  auto alert = visible_.back();
  // Two other titles and a cancel title make 3 buttons, so indexes 0 to 2 are accepted.
  long buttons = static_cast<long>(alert->otherButtonTitles.size()) + (alert->cancelButtonTitle ? 1 : 0);
  if (index < 0 || index >= buttons) return false;
  visible_.pop_back();
  if (auto delegate = alert->delegate.lock()) delegate->alertView(*alert, index);
  return true;
}

}  // namespace vyr::sim
