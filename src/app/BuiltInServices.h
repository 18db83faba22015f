#pragma once

namespace vyr {

// Enters every built-in service class into the registry of service classes, by class name.
void registerBuiltInServices();

}  // namespace vyr
