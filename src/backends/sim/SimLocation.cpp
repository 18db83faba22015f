/*
 * Hands out location managers and plays fixes, failures and permission changes to their delegates.
 * Fixes and failures reach only managers that are updating, while a permission change goes to all
 * that are alive.
 */
#include "backends/sim/SimLocation.h"

namespace vyr::sim {

std::shared_ptr<platform::LocationManager> SimLocationServices::createLocationManager() {
  auto manager = std::make_shared<SimLocationManager>();
  managers_.add(manager);
  return manager;
}

int SimLocationServices::deliverLocation(const platform::Location& location) {
  int told = 0;
  for (const auto& manager : managers()) {
    if (!manager->updating) continue;
    // Copied before lastDelivered is overwritten, so the delegate gets the earlier fix, or none on
    // the manager's first.
    auto previous = manager->lastDelivered;
    manager->lastDelivered = location;
    if (auto delegate = manager->delegate()) delegate->locationManager(*manager, location, previous);
    ++told;
  }
  return told;
}

int SimLocationServices::failWithError(const platform::Error& error) {
  int told = 0;
  for (const auto& manager : managers()) {
    if (!manager->updating) continue;
    if (auto delegate = manager->delegate()) delegate->locationManager(*manager, error);
    ++told;
  }
  return told;
}

void SimLocationServices::setAuthorizationStatus(int status) {
  // Stored first, so a delegate that queries the status during its call reads the new one.
  authorization = status;
  for (const auto& manager : managers())
    if (auto delegate = manager->delegate()) delegate->locationManagerDidChangeAuthorizationStatus(*manager, status);
}

}  // namespace vyr::sim
