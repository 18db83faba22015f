#include "host/VYRLogger.h"

#include "host/VYRInvokedUrlCommand.h"
#include "platform/Log.h"

namespace vyr {
namespace {
FormatArg textArgument(const std::optional<Value>& v) {
  if (v && v->isString()) return FormatArg(v->asString());
  return FormatArg(nullptr);
}
}  // namespace

const VYRPlugin::ActionTable& VYRLogger::actions() const {
  static const ActionTable table = makeActions<VYRLogger>({{"logLevel", &VYRLogger::logLevel}});
  return table;
}

void VYRLogger::logLevel(const VYRInvokedUrlCommand& command) {
  auto level = command.argumentAtIndex(0);
  auto message = command.argumentAtIndex(1);
  if (level && level->isString() && level->asString() == "LOG") logLine("%@", {textArgument(message)});
  else logLine("%@: %@", {textArgument(level), textArgument(message)});
}

}  // namespace vyr
