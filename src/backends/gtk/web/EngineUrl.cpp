#include "backends/gtk/web/EngineUrl.h"

#include <string>

namespace vyr::gtk {
namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the authority ends ("scheme://authority"), or where the scheme's ":" ends when there is
// none; 0 for a text without a scheme.
std::size_t afterAuthority(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || text.find_first_of("/?#") < colon) return 0;
  std::size_t start = colon + 1;
  if (text.substr(start, 2) != "//") return start;
  std::size_t end = text.find_first_of("/?#", start + 2);
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

std::optional<Url> readEngineUrl(std::string_view text) {
  static constexpr const char* kHex = "0123456789ABCDEF";
  // What a path, a query and a fragment may hold; "#" only once, where the fragment begins.
  static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?";
  std::size_t start = afterAuthority(text);
  std::string escaped(text.substr(0, start));
  escaped.reserve(text.size());
  bool inFragment = false;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    bool keep = isAlnum(c) || kAllowed.find(c) != std::string_view::npos ||
                (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) ||
                (c == '#' && !inFragment);
    if (c == '#') inFragment = true;
    if (keep) {
      escaped += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  auto url = Url::parse(escaped);
  // The engine sends absolute URLs only; a relative reference would name no scheme to decide on.
  if (!url || url->scheme().empty()) return std::nullopt;
  return url;
}

}  // namespace vyr::gtk
