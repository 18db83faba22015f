#pragma once
// The scenario events of the user's side of sharing: the share sheet, the mail and message
// composers, the social compose sheets and the document menus (see docs/scenarios.md).
#include <optional>
#include <string>

#include "base/Expected.h"

namespace vyr::sim {
class SimPlatform;
}

namespace vyr {

// None when `verb` is no sharing event; otherwise whether it could be played.
std::optional<Expected<void>> playSharingEvent(sim::SimPlatform& device, const std::string& verb, const std::string& rest);

}  // namespace vyr
