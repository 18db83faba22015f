#pragma once
// Writes the page's console messages into the platform log.
#include "host/VYRPlugin.h"

namespace vyr {

class VYRLogger : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRLogger"; }
  const ActionTable& actions() const override;
  void logLevel(const VYRInvokedUrlCommand& command);
};

}  // namespace vyr
