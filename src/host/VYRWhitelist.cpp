#include "host/VYRWhitelist.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Regex.h"
#include "base/Text.h"
#include "host/WebSocketUrlExpression.h"
#include "platform/Log.h"

namespace vyr {

namespace {

constexpr std::string_view kDefaultSchemeMarker = "vyr-default-scheme";

bool isNetworkScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "ftps" || scheme == "ws" ||
         scheme == "wss";
}

// A WebSocket handshake is an http or https request: what opens one opens the other.
std::optional<std::string_view> handshakeScheme(std::string_view scheme) {
  if (scheme == "ws") return "http";
  if (scheme == "wss") return "https";
  return std::nullopt;
}

// Every group is optional, so every text matches at least its empty beginning.
const vyr::Regex& originExpression() {
  static const vyr::Regex expression =
      *vyr::Regex::compile(R"(^((\*|[A-Za-z-]+)://)?(((\*\.)?[^*/:]+)|\*)?(:(\d+))?(/.*)?)");
  return expression;
}

std::optional<std::string> groupText(const vyr::Regex::Match& match, std::size_t index) {
  if (index >= match.groups.size() || !match.groups[index]) return std::nullopt;
  return std::string(*match.groups[index]);
}

void logDroppedOrigin(std::string_view origin, std::string_view reason) {
  vyr::logLine("ERROR whitelist origin dropped: origin='%@' (%@)", {origin, reason});
}

}  // namespace

VYRWhitelist::VYRWhitelist(const std::vector<std::string>& array)
    : _whitelist(std::vector<VYRWhitelistPattern>{}),
      _permittedSchemes(std::set<std::string, std::less<>>{}),
      _whitelistRejectionFormatString("ERROR whitelist rejection: url='%@'") {
  for (const auto& origin : array) addWhiteListEntry(origin);
}

void VYRWhitelist::addWhiteListEntry(std::string_view origin) {
  if (!_whitelist) return;
  if (origin == "*") {
    vyr::logLine("Unlimited access to network resources");
    _whitelist.reset();
    _permittedSchemes.reset();
    return;
  }
  auto match = originExpression().firstMatchAtStart(origin);
  if (match.outcome != vyr::Regex::Outcome::Match) {
    logDroppedOrigin(origin, "the text is not readable as an origin");
    return;
  }
  auto scheme = groupText(match, 2), host = groupText(match, 3), port = groupText(match, 7),
       path = groupText(match, 8);
  // Taken literally, an origin that names nothing would open every http and https URL.
  if (!scheme && !host && !port && !path) {
    logDroppedOrigin(origin, "it names no scheme, host, port or path");
    return;
  }
  if ((scheme == "file" || scheme == "content") && !host) host = "*";
  // An origin that names no host would open every URL of the network schemes it covers:
  // only "*" or a host of "*" says so on purpose. A scheme of its own without a host
  // ("data:///*") stays: it opens that scheme alone.
  if (!host && (!scheme || *scheme == "*" || isNetworkScheme(toLower(*scheme)))) {
    logDroppedOrigin(origin, "it names no host; write \"*\" as the host to open every one");
    return;
  }

  std::vector<VYRWhitelistPattern> patterns;
  for (const auto& patternScheme : scheme ? std::vector{*scheme} : std::vector<std::string>{"http", "https"}) {
    auto pattern = VYRWhitelistPattern::initWithScheme(patternScheme, host, port, path);
    // A part that does not compile would otherwise match anything.
    if (!pattern) {
      logDroppedOrigin(origin, pattern.error());
      return;
    }
    patterns.push_back(std::move(*pattern));
  }
  for (auto& pattern : patterns) _whitelist->push_back(std::move(pattern));

  if (_permittedSchemes) {
    if (scheme == "*") _permittedSchemes.reset();
    else if (scheme) _permittedSchemes->insert(*scheme);
  }
}

bool VYRWhitelist::schemeIsAllowed(std::string_view scheme) const {
  if (isNetworkScheme(scheme)) return true;
  return !_permittedSchemes || _permittedSchemes->contains(scheme);
}

bool VYRWhitelist::anyPatternMatches(const VYRWhitelistPattern::Subject& subject) const {
  for (const auto& pattern : *_whitelist)
    if (pattern.matches(subject)) return true;
  return false;
}

bool VYRWhitelist::URLIsAllowed(const Url& url, bool logFailure) const {
  if (!_whitelist) return true;
  std::string scheme = vyr::toLower(url.scheme());
  if (schemeIsAllowed(scheme)) {
    auto subject = VYRWhitelistPattern::Subject::of(url);
    // An origin with the marker scheme covers its host and path under every network scheme,
    // whatever the port. The marker URL is matched from the parts already prepared, never
    // through a re-escaped text, where a decoded "?" or "#" would cut the path short.
    if (isNetworkScheme(scheme) && schemeIsAllowed(kDefaultSchemeMarker)) {
      VYRWhitelistPattern::Subject marker{kDefaultSchemeMarker, subject.host, std::nullopt, subject.path};
      if (anyPatternMatches(marker)) return true;
    }
    if (anyPatternMatches(subject)) return true;
    if (auto http = handshakeScheme(scheme)) {
      subject.scheme = *http;
      if (anyPatternMatches(subject)) return true;
    }
  }
  return refuse(url.absoluteString(), logFailure);
}

bool VYRWhitelist::URLIsAllowed(std::string_view urlText, bool logFailure) const {
  auto url = Url::parse(urlText);
  if (!url) return refuse(urlText, logFailure);
  return URLIsAllowed(*url, logFailure);
}

std::optional<std::vector<std::string>> VYRWhitelist::webSocketUrlExpressions() const {
  if (!_whitelist) return std::nullopt;
  std::vector<std::string> expressions;
  for (const auto& pattern : *_whitelist)
    for (std::string_view socket : {"ws", "wss"}) {
      // As URLIsAllowed reads them: the scheme itself, its handshake's, or the marker's
      // (which ignores the port, so it adds nothing to a pattern that names one).
      bool covers = pattern.schemeMatches(socket) || pattern.schemeMatches(*handshakeScheme(socket)) ||
                    (schemeIsAllowed(kDefaultSchemeMarker) && pattern.schemeMatches(kDefaultSchemeMarker) && !pattern.port());
      if (!covers) continue;
      auto expression = webSocketUrlExpression(socket, pattern);
      if (expression && std::find(expressions.begin(), expressions.end(), *expression) == expressions.end())
        expressions.push_back(std::move(*expression));
    }
  return expressions;
}

bool VYRWhitelist::refusesRequestTo(const Url& url) const {
  return schemeIsAllowed(toLower(url.scheme())) && !URLIsAllowed(url);
}

std::string VYRWhitelist::errorStringForURL(const Url& url) const { return rejectionText(url.absoluteString()); }

std::string VYRWhitelist::rejectionText(std::string_view absoluteText) const {
  return vyr::format(_whitelistRejectionFormatString, {absoluteText});
}

bool VYRWhitelist::refuse(std::string_view absoluteText, bool logFailure) const {
  if (logFailure) vyr::logLine("%@", {rejectionText(absoluteText)});
  return false;
}

}  // namespace vyr
