#pragma once
// Tells the page what device and system it runs on, and a stable identifier of this installation.
#include <string>

#include "base/Value.h"
#include "host/VYRPlugin.h"

namespace vyr {

class VYRDevice : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRDevice"; }
  const ActionTable& actions() const override;

  void getDeviceInfo(const VYRInvokedUrlCommand& command);
  Object deviceProperties() const;
  static std::string veyraVersion();
};

// The installation identifier kept in the user defaults under "VYRUUID", made on first use.
std::string uniqueAppInstanceIdentifier();

}  // namespace vyr
