/*
 * Answers the page's command with the verdict of someAppOpens on the first argument. Status and
 * boolean carry the same verdict, and a missing or non-string argument counts as false.
 */
#include "plugins/app-launcher/AppAvailability.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "plugins/app-launcher/OtherApps.h"

namespace vyr {

const VYRPlugin::ActionTable& AppAvailability::actions() const {
  static const ActionTable table = makeActions<AppAvailability>({{"checkAvailability", &AppAvailability::checkAvailability}});
  return table;
}

void AppAvailability::checkAvailability(const VYRInvokedUrlCommand& command) {
  bool opens = someAppOpens(command.argumentAtIndex(0));
  // Without a delegate there is no way to answer, so the result is dropped.
  if (auto delegate = commandDelegate())
    delegate->sendPluginResult(*VYRPluginResult::messageAsBool(opens ? VYRCommandStatus::Ok : VYRCommandStatus::Error, opens),
                               command.callbackId());
}

}  // namespace vyr
