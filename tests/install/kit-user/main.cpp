// Uses the kit: a result (host) written as JSON (base), and a URL (base).
#include <iostream>

#include "base/Url.h"
#include "host/VYRPluginResult.h"

int main() {
  auto result = vyr::VYRPluginResult::messageAsString(vyr::VYRCommandStatus::Ok, "from the kit");
  auto url = vyr::Url::parse("https://example.org/a/b?c");
  std::cout << result->argumentsAsJSON().value_or("none") << ' ' << (url && url->host() ? *url->host() : "no host") << '\n';
}
