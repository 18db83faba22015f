#pragma once
// The scenario events that move the simulated device: fixes and the user's location decision,
// headings, acceleration and the network route (see docs/scenarios.md).
#include <optional>
#include <string>

#include "base/Expected.h"

namespace vyr::sim {
class SimPlatform;
}

namespace vyr {

// None when `verb` is no device event; otherwise whether it could be played.
std::optional<Expected<void>> playDeviceEvent(sim::SimPlatform& device, const std::string& verb, const std::string& rest);

}  // namespace vyr
