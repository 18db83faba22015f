/*
 * Plays the scenario's device events by matching the verb, reading its arguments and changing the
 * simulated device directly. The outer optional says whether the verb belongs here, so a caller
 * can try other kinds of event; the inner Expected says whether the arguments were usable. Nothing
 * here runs the main loop, so the caller has to do that for the app to react.
 */
#include "app/ScenarioDeviceEvents.h"

#include <sstream>
#include <vector>

#include "backends/sim/SimPlatform.h"

namespace vyr {
namespace {

// The numbers of the event, exactly `count` of them or none.
std::optional<std::vector<double>> numbers(const std::string& rest, std::size_t count) {
  std::istringstream words(rest);
  std::vector<double> read;
  double value = 0;
  while (words >> value) read.push_back(value);
  // Reading stops at the first word that is no number. In "52.5 x" that is before the end, so the
  // whole text is refused rather than cut short.
  if (!words.eof() || read.size() != count) return std::nullopt;
  return read;
}

}  // namespace

std::optional<Expected<void>> playDeviceEvent(sim::SimPlatform& device, const std::string& verb, const std::string& rest) {
  if (verb == "gps.fix") {
    auto at = numbers(rest, 2);
    if (!at) return fail("gps.fix needs LATITUDE LONGITUDE");
    // The time is taken from the device's simClock, so it moves with the scenario.
    device.gps().deliverLocation(platform::Location{(*at)[0], (*at)[1], 0, device.simClock().now(), 5, 3, -1, -1});
    return Expected<void>{};
  }
  if (verb == "gps.fail") {
    auto code = numbers(rest, 1);
    if (!code) return fail("gps.fail needs a CODE");
    // The cast drops a fraction: a code of 1.9 is delivered as 1.
    device.gps().failWithError(platform::Error{"kCLErrorDomain", static_cast<long>((*code)[0]), "The operation couldn't be completed.", {}, {}});
    return Expected<void>{};
  }
  if (verb == "gps.authorize") {
    auto status = numbers(rest, 1);
    if (!status) return fail("gps.authorize needs a STATUS (0 to 4)");
    device.gps().setAuthorizationStatus(static_cast<int>((*status)[0]));
    return Expected<void>{};
  }
  if (verb == "compass.heading") {
    auto degrees = numbers(rest, 1);
    if (!degrees) return fail("compass.heading needs DEGREES");
    device.compass().deliverHeading(platform::Heading{(*degrees)[0], -1, 5, device.simClock().now()});
    return Expected<void>{};
  }
  if (verb == "motion.acceleration") {
    auto axes = numbers(rest, 3);
    if (!axes) return fail("motion.acceleration needs X Y Z in units of gravity");
    device.motion().acceleration = {(*axes)[0], (*axes)[1], (*axes)[2]};
    return Expected<void>{};
  }
  if (verb == "network.route") {
    // The word must match exactly, in lower case and without blanks around it; "none" clears the
    // flags.
    if (rest == "wifi") device.network().setFlags(sim::SimReachabilityServices::kWifi);
    else if (rest == "cellular") device.network().setFlags(sim::SimReachabilityServices::kCellular);
    else if (rest == "none") device.network().setFlags(0);
    else return fail("network.route needs wifi, cellular or none");
    return Expected<void>{};
  }
  return std::nullopt;
}

}  // namespace vyr
