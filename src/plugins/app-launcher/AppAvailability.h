#pragma once
// Answers whether another app opens a URL: true with Ok, false with Error.
#include "host/VYRPlugin.h"

namespace vyr {

class AppAvailability : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "AppAvailability"; }
  const ActionTable& actions() const override;
  void checkAvailability(const VYRInvokedUrlCommand& command);
};

}  // namespace vyr
