#pragma once
// Checks for another app by URL and starts it: true with Ok when it opened, false with Error
// when nothing opens the URL, the opening failed, or the user did not want it (a start needs a
// gesture of the user and the user's leave for the scheme, see OtherAppHandOver.h; a web
// address the whitelist refuses is never started).
#include <memory>

#include "host/VYRPlugin.h"

namespace vyr {

class AppLauncher : public VYRPlugin, public std::enable_shared_from_this<AppLauncher> {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "AppLauncher"; }
  const ActionTable& actions() const override;
  void check(const VYRInvokedUrlCommand& command);
  void start(const VYRInvokedUrlCommand& command);
};

}  // namespace vyr
