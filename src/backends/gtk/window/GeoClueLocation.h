#pragma once
// Locations from GeoClue 2 on the system bus. The app is known to GeoClue (and to the user's
// location agent, which decides) by its bundle identifier. High accuracy asks for the exact
// level, anything coarser for street level; the level and the distance threshold are fixed
// when a GeoClue client starts, so changing either restarts it. A client that gets no answer
// (no agent, a hung service) within `answerWait` seconds reports access denied.
#include <memory>
#include <string>

#include "platform/Location.h"

namespace vyr::gtk {

class GeoClueLocationServices : public platform::LocationServices {
 public:
  GeoClueLocationServices(std::string desktopId, double answerWait = 10) : desktopId_(std::move(desktopId)), answerWait_(answerWait) {}
  std::shared_ptr<platform::LocationManager> createLocationManager() override;
  // Whether GeoClue is on the system bus, or can be started there.
  bool locationServicesEnabled() override;
  // The agent decides when a client starts; a refusal arrives as a failure.
  int authorizationStatus() override { return platform::kAuthorizationStatusAuthorizedWhenInUse; }

 private:
  std::string desktopId_;
  double answerWait_;
};

}  // namespace vyr::gtk
