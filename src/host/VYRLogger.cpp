#include "host/VYRLogger.h"

#include "base/Json.h"
#include "base/Text.h"
#include "host/VYRInvokedUrlCommand.h"
#include "platform/Log.h"

namespace vyr {
namespace {

// A page's console line may be long, but not without end.
constexpr std::size_t kLoggedMessageLength = 64 * 1024;

// Text as it is, any other value as its JSON text; none for a missing one.
std::optional<std::string> textOf(const std::optional<Value>& v, std::size_t limit) {
  if (!v) return std::nullopt;
  if (v->isString()) return boundedForLog(v->asString(), limit);
  if (auto json = encodeJson(*v)) return boundedForLog(*json, limit);
  return std::nullopt;
}

// What the platform prints for a missing value stands in for one.
FormatArg argument(const std::optional<std::string>& text) { return text ? FormatArg(*text) : FormatArg(nullptr); }

}  // namespace

const VYRPlugin::ActionTable& VYRLogger::actions() const {
  static const ActionTable table = makeActions<VYRLogger>({{"logLevel", &VYRLogger::logLevel}});
  return table;
}

void VYRLogger::logLevel(const VYRInvokedUrlCommand& command) {
  auto level = command.argumentAtIndex(0);
  auto message = command.argumentAtIndex(1);
  auto text = textOf(message, kLoggedMessageLength);
  if (level && level->isString() && level->asString() == "LOG") {
    logLine("%@", {argument(text)});
    return;
  }
  auto levelText = textOf(level, 200);
  logLine("%@: %@", {argument(levelText), argument(text)});
}

}  // namespace vyr
