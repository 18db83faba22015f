#pragma once
// Locations from GeoClue 2 on the system bus. The app is known to GeoClue (and to the user's
// location agent, which decides) by its bundle identifier. High accuracy asks for the exact
// level, anything coarser for street level; the level and the distance threshold are fixed
// when a GeoClue client starts, so changing either restarts it. A client that gets no answer
// (no agent, a hung service) within `answerWait` seconds reports access denied. Why locations
// are unavailable (no GeoClue on the system bus, the agent refused, no agent answered) goes to
// the log once per reason, since the page only hears a code.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/Location.h"

namespace vyr::gtk {

// Writes each kind of reason once; `write` is the platform log's unless a test listens itself.
class LocationReasons {
 public:
  explicit LocationReasons(std::function<void(const std::string&)> write);
  void tell(const std::string& kind, const std::string& line);

 private:
  std::function<void(const std::string&)> write_;
  std::set<std::string> told_;
};

class GeoClueLocationServices : public platform::LocationServices {
 public:
  GeoClueLocationServices(std::string desktopId, double answerWait = 10, std::function<void(const std::string&)> log = {})
      : desktopId_(std::move(desktopId)), answerWait_(answerWait), reasons_(std::make_shared<LocationReasons>(std::move(log))) {}
  std::shared_ptr<platform::LocationManager> createLocationManager() override;
  // Whether GeoClue is on the system bus, or can be started there.
  bool locationServicesEnabled() override;
  // The agent decides when a client starts; a refusal arrives as a failure.
  int authorizationStatus() override { return platform::kAuthorizationStatusAuthorizedWhenInUse; }

 private:
  std::string desktopId_;
  double answerWait_;
  std::shared_ptr<LocationReasons> reasons_;
};

}  // namespace vyr::gtk
