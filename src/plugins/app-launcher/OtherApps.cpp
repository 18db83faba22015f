/*
 * Filters page arguments down to URLs that another app may get and asks the platform whether one
 * opens them.
 */
#include "plugins/app-launcher/OtherApps.h"

#include "base/Text.h"
#include "base/Url.h"
#include "platform/Platform.h"

namespace vyr {

std::optional<Url> otherAppUrl(const std::optional<Value>& argument) {
  if (!argument || !argument->isString()) return std::nullopt;
  auto url = Url::parse(argument->asString());
  // The scheme is lowered before comparing, so FILE: is refused like file:.
  if (!url || url->scheme().empty() || toLower(url->scheme()) == "file") return std::nullopt;
  return url;
}

bool someAppOpens(const std::optional<Value>& argument) {
  auto url = otherAppUrl(argument);
  return url && platform::current().application().canOpenUrl(*url);
}

}  // namespace vyr
