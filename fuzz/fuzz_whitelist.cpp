// Origins and URLs from the input: lines up to the first empty line are origins, the rest are
// URLs. Builds the whitelist and decides every URL; checks what must hold whatever the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/Url.h"
#include "host/VYRWhitelist.h"

using vyr::VYRWhitelist;
using vyr::VYRWhitelistPattern;

namespace {

constexpr std::size_t kMaxLines = 64;  // keeps one input's work bounded

void check(bool condition) {
  if (!condition) std::abort();
}

void checkUrl(std::string_view text) {
  auto url = vyr::Url::parse(text);
  if (!url) return;
  check(url->absoluteString() == text);
  if (url->isPathDecodable()) {
    check(url->path().find('\0') == std::string::npos);
    check(vyr::removePercentEscapes(vyr::addPercentEscapes(url->path())) == url->path());
    if (url->path().starts_with('/')) {
      auto clean = vyr::removeDotSegments(url->path());
      check(vyr::removeDotSegments(clean) == clean);
    }
  }
  if (auto base = vyr::Url::parse("http://a/b/c/d;p?q")) {
    if (auto resolved = vyr::Url::parse(text, *base)) check(!resolved->scheme().empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> origins;
  std::vector<std::string_view> urls;
  bool inUrls = false;
  while (!input.empty() && origins.size() + urls.size() < kMaxLines) {
    std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (!inUrls && line.empty()) inUrls = true;
    else if (inUrls) urls.push_back(line);
    else origins.emplace_back(line);
  }

  // Adding origins only ever widens what is allowed.
  std::vector<std::string> firstHalf(origins.begin(), origins.begin() + static_cast<std::ptrdiff_t>(origins.size() / 2));
  const vyr::VYRWhitelist narrow(firstHalf);
  const vyr::VYRWhitelist wide(origins);
  for (auto text : urls) {
    checkUrl(text);
    bool narrowAllows = narrow.URLIsAllowed(text, false);
    bool wideAllows = wide.URLIsAllowed(text, true);
    check(!narrowAllows || wideAllows);
    if (auto url = vyr::Url::parse(text)) {
      check(wide.URLIsAllowed(*url, false) == wideAllows);
      wide.schemeIsAllowed(url->scheme());
      wide.errorStringForURL(*url);
    } else {
      check(!wideAllows);
    }
  }
  return 0;
}
