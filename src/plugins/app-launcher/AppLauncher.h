#pragma once
// Checks for another app by URL and starts it: true with Ok when it opened, false with Error
// when nothing opens the URL or the opening failed.
#include "host/VYRPlugin.h"

namespace vyr {

class AppLauncher : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "AppLauncher"; }
  const ActionTable& actions() const override;
  void check(const VYRInvokedUrlCommand& command);
  void start(const VYRInvokedUrlCommand& command);
};

}  // namespace vyr
