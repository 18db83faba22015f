#pragma once
// Tells the page the application's name, identifier and version from its information property list.
#include "host/VYRPlugin.h"

namespace vyr {

class AppVersion : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "AppVersion"; }
  const ActionTable& actions() const override;

  void getAppName(const VYRInvokedUrlCommand& command);
  void getPackageName(const VYRInvokedUrlCommand& command);
  void getVersionNumber(const VYRInvokedUrlCommand& command);
  void getVersionCode(const VYRInvokedUrlCommand& command);

 private:
  void answer(const VYRInvokedUrlCommand& command, const Value* text);
};

}  // namespace vyr
