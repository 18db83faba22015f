/*
 * Asks the platform about the URL in the first argument, or opens it, and sends the outcome
 * through one shared helper. Both commands filter the argument with otherAppUrl, so they refuse
 * the same ones.
 */
#include "plugins/app-launcher/AppLauncher.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Platform.h"
#include "plugins/app-launcher/OtherApps.h"

namespace vyr {
namespace {

void answer(VYRPlugin& service, const VYRInvokedUrlCommand& command, bool yes) {
  if (auto delegate = service.commandDelegate())
    delegate->sendPluginResult(*VYRPluginResult::messageAsBool(yes ? VYRCommandStatus::Ok : VYRCommandStatus::Error, yes),
                               command.callbackId());
}

}  // namespace

const VYRPlugin::ActionTable& AppLauncher::actions() const {
  static const ActionTable table =
      makeActions<AppLauncher>({{"check", &AppLauncher::check}, {"start", &AppLauncher::start}});
  return table;
}

void AppLauncher::check(const VYRInvokedUrlCommand& command) { answer(*this, command, someAppOpens(command.argumentAtIndex(0))); }

void AppLauncher::start(const VYRInvokedUrlCommand& command) {
  auto& application = platform::current().application();
  auto url = otherAppUrl(command.argumentAtIndex(0));
  // Stops at the first no: openUrl runs only for an accepted URL that some app opens, and its own
  // result then decides the answer.
  answer(*this, command, url && application.canOpenUrl(*url) && application.openUrl(*url));
}

}  // namespace vyr
