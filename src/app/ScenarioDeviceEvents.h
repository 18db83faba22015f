#pragma once
// The scenario events that move the simulated device: fixes, location failures and the user's
// location decision, headings, acceleration and the network route (see docs/scenarios.md).
// Each has one writer (used by a session recording) and one reader (used by the player).
#include <cstdint>
#include <optional>
#include <string>

#include "base/Expected.h"
#include "platform/Device.h"
#include "platform/Heading.h"
#include "platform/Location.h"
#include "platform/Motion.h"

namespace vyr::sim {
class SimPlatform;
}

namespace vyr {

// gps.fix LAT LON [accuracy=M altitude=M altitude-accuracy=M course=DEG speed=MPS] (an
// altitude accuracy without an altitude: the altitude is unknown); the reader leaves the timestamp to the player, which stamps the fix with its clock.
std::string writeLocationFix(const platform::Location& fix);
Expected<platform::Location> readLocationFix(const std::string& rest);
// gps.fail CODE
std::string writeLocationFailure(long code);
Expected<long> readLocationFailure(const std::string& rest);
// gps.authorize STATUS
std::string writeLocationAuthorization(int status);
Expected<int> readLocationAuthorization(const std::string& rest);
// compass.heading DEGREES [true=DEG accuracy=DEG]
std::string writeHeading(const platform::Heading& heading);
Expected<platform::Heading> readHeading(const std::string& rest);
// motion.acceleration X Y Z
std::string writeAcceleration(const platform::Acceleration& acceleration);
Expected<platform::Acceleration> readAcceleration(const std::string& rest);
// network.route wifi|cellular|none, from the reachability flags (unreadable ones: none).
std::string writeNetworkRoute(std::optional<std::uint32_t> flags);
Expected<std::uint32_t> readNetworkRoute(const std::string& rest);

// device.describe {"model":..., "machine":..., "system":..., "manufacturer":..., "platform":...,
// "locale":..., "screen":[WIDTH, HEIGHT], "multitasking":true|false|null}: the device's facts,
// each key optional for the reader (what is not given stays as the simulated device has it).
struct DeviceDescription {
  std::optional<std::string> model, machine, systemVersion, manufacturer, platformName, locale;
  std::optional<std::pair<double, double>> screen;
  std::optional<std::optional<bool>> multitasking;
};
std::string writeDeviceDescription(const platform::Device& device);
Expected<DeviceDescription> readDeviceDescription(const std::string& rest);

// Events that set the device up and may come before the app is launched.
bool isDeviceSetupEvent(const std::string& verb);
// None when `verb` is no device event; otherwise whether it could be played.
std::optional<Expected<void>> playDeviceEvent(sim::SimPlatform& device, const std::string& verb, const std::string& rest);

}  // namespace vyr
