/*
 * Looks up entries of the bundle's information dictionary and sends each one back as a string. A
 * lookup gives a pointer that is null for an absent key, and the shared answer method turns null
 * or a non-string value into an Ok result without a message. Only the version number has a second
 * key to fall back on.
 */
#include "plugins/app-version/AppVersion.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Platform.h"

namespace vyr {
namespace {
const Value* info(const char* key) { return platform::current().bundle().objectForInfoDictionaryKey(key); }
}  // namespace

const VYRPlugin::ActionTable& AppVersion::actions() const {
  static const ActionTable table = makeActions<AppVersion>({{"getAppName", &AppVersion::getAppName},
                                                            {"getPackageName", &AppVersion::getPackageName},
                                                            {"getVersionNumber", &AppVersion::getVersionNumber},
                                                            {"getVersionCode", &AppVersion::getVersionCode}});
  return table;
}

void AppVersion::answer(const VYRInvokedUrlCommand& command, const Value* text) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  auto result = text && text->isString() ? VYRPluginResult::messageAsString(VYRCommandStatus::Ok, text->asString())
                                         : VYRPluginResult::resultWithStatus(VYRCommandStatus::Ok);
  delegate->sendPluginResult(*result, command.callbackId());
}

void AppVersion::getAppName(const VYRInvokedUrlCommand& command) { answer(command, info("CFBundleDisplayName")); }

void AppVersion::getPackageName(const VYRInvokedUrlCommand& command) { answer(command, info("CFBundleIdentifier")); }

void AppVersion::getVersionNumber(const VYRInvokedUrlCommand& command) {
  const Value* version = info("CFBundleShortVersionString");
  // Only an absent entry leads to the fallback; one that is present but not a string is kept and
  // answered without a message.
  if (!version) {
    logLine("CFBundleShortVersionString was nil, attempting CFBundleVersion");
    version = info("CFBundleVersion");
    if (!version) logLine("CFBundleVersion was also nil, giving up");
  }
  // version may still be null here, which answer accepts.
  answer(command, version);
}

void AppVersion::getVersionCode(const VYRInvokedUrlCommand& command) { answer(command, info("CFBundleVersion")); }

}  // namespace vyr
