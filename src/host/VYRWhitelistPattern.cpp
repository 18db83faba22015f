#include "host/VYRWhitelistPattern.h"

#include "base/Text.h"

namespace vyr {

namespace {

bool fullMatch(const vyr::Regex& regex, std::string_view text) {
  return regex.matchAtStart(text) == vyr::Regex::Outcome::Match;
}

// "$" must end the text: a decoded path "/app\n" is not the path "/app".
Expected<vyr::Regex> compilePart(const std::string& expression, bool caseless) {
  return vyr::Regex::compile(expression, {.caseless = caseless, .dollarEndOnly = true});
}

bool holdsEscapedSeparator(std::string_view encodedPath) {
  for (std::size_t i = 0; i + 2 < encodedPath.size(); ++i) {
    if (encodedPath[i] != '%') continue;
    char high = encodedPath[i + 1], low = static_cast<char>(encodedPath[i + 2] | 0x20);
    if ((high == '2' && low == 'f') || (high == '5' && low == 'c')) return true;
  }
  return false;
}

}  // namespace

VYRWhitelistPattern::Subject VYRWhitelistPattern::Subject::of(const Url& url) {
  Subject subject;
  subject.scheme = url.scheme();
  if (url.host()) subject.host = *url.host();
  subject.port = url.port();
  if (url.isPathDecodable() && !holdsEscapedSeparator(url.encodedPath())) subject.path = vyr::removeDotSegments(url.path());
  return subject;
}

std::string VYRWhitelistPattern::regexFromPattern(std::string_view pattern, bool allowWildcards) {
  std::string regex = vyr::Regex::escapedPattern(pattern);
  if (allowWildcards) {
    // Escaping leaves a backslash only at the start of a pair, so every "\*" found is an
    // escaped star of the text.
    std::string replaced;
    replaced.reserve(regex.size());
    for (std::size_t i = 0; i < regex.size(); ++i) {
      if (regex[i] == '\\' && i + 1 < regex.size()) {
        replaced += regex[i + 1] == '*' ? std::string_view(".*") : std::string_view(&regex[i], 2);
        ++i;
      } else {
        replaced += regex[i];
      }
    }
    regex = std::move(replaced);
    if (regex.ends_with("\\/.*")) {
      regex.resize(regex.size() - 4);
      regex += "(\\/.*)?";
    }
  }
  regex += '$';
  return regex;
}

Expected<VYRWhitelistPattern> VYRWhitelistPattern::initWithScheme(const std::optional<std::string>& scheme,
                                                                  const std::optional<std::string>& host,
                                                                  const std::optional<std::string>& port,
                                                                  const std::optional<std::string>& path) {
  VYRWhitelistPattern pattern;
  if (scheme && *scheme != "*") {
    VYR_TRY_ASSIGN(pattern._scheme, compilePart(regexFromPattern(*scheme, false), true));
  }
  // An absent host is treated like "*", as the origin parser does for file and content URLs.
  if (host && *host != "*") {
    std::string expression = host->starts_with("*.")
                                 ? "([a-z0-9.-]*\\.)?" + regexFromPattern(std::string_view(*host).substr(2), false)
                                 : regexFromPattern(*host, false);
    VYR_TRY_ASSIGN(pattern._host, compilePart(expression, true));
    pattern._hostText = *host;
  }
  if (port && *port != "*") pattern._port = vyr::textLongLongValue(*port);
  if (path && *path != "/*") {
    VYR_TRY_ASSIGN(pattern._path, compilePart(regexFromPattern(*path, true), false));
    pattern._pathText = *path;
  }
  return pattern;
}

bool VYRWhitelistPattern::matches(const Url& url) const { return matches(Subject::of(url)); }

bool VYRWhitelistPattern::schemeMatches(std::string_view scheme) const { return !_scheme || fullMatch(*_scheme, scheme); }

bool VYRWhitelistPattern::matches(const Subject& subject) const {
  if (_scheme && !fullMatch(*_scheme, subject.scheme)) return false;
  if (_host && !(subject.host && fullMatch(*_host, *subject.host))) return false;
  if (_port && !(subject.port && *subject.port == *_port)) return false;
  if (_path && !(subject.path && fullMatch(*_path, *subject.path))) return false;
  return true;
}

}  // namespace vyr
