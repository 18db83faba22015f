/*
 * Serves page calls that read or write the platform's pasteboard: the action table leads from a
 * name to its handler, and each path through a handler sends one result to the command's callback
 * id.
 */
#include "Clipboard.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Platform.h"

using vyr::VYRCommandStatus;
using vyr::VYRPluginResult;

const vyr::VYRPlugin::ActionTable& Clipboard::actions() const {
  static const ActionTable table = makeActions<Clipboard>({{"readText", &Clipboard::readText}, {"writeText", &Clipboard::writeText}});
  return table;
}

void Clipboard::readText(const vyr::VYRInvokedUrlCommand& command) {
  auto text = vyr::platform::current().application().pasteboardString();
  // The test is for presence, not length: an empty text that is present goes back as text.
  auto result = VYRPluginResult::initWithStatus(VYRCommandStatus::Ok, text ? vyr::Value(*text) : vyr::Value());
  commandDelegate()->sendPluginResult(*result, command.callbackId());
}

void Clipboard::writeText(const vyr::VYRInvokedUrlCommand& command) {
  auto text = command.argumentAtIndex(0);
  // Checked before the pasteboard is touched, so a refused call such as writeText(42) changes
  // nothing there.
  if (!text || !text->isString()) {
    commandDelegate()->sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::Error, "writeText takes a text"),
                                        command.callbackId());
    return;
  }
  vyr::platform::current().application().setPasteboardValue(text->asString(), "public.text");
  commandDelegate()->sendPluginResult(*VYRPluginResult::initWithStatus(VYRCommandStatus::Ok, std::nullopt), command.callbackId());
}
