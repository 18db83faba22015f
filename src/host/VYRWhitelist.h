#pragma once
// The access whitelist: which URLs the web content may reach. Built once from the origin texts
// of the configuration, then only read; the const operations may be called from several
// threads at once (the main thread and the URL-loading threads).
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Url.h"
#include "host/VYRWhitelistPattern.h"

namespace vyr {

class VYRWhitelist {
 public:
  // initWithArray: starts empty (no pattern, no scheme besides the network ones) and adds each
  // origin in list order.
  explicit VYRWhitelist(const std::vector<std::string>& array);

  // Parses one origin and appends its patterns. An origin that names nothing, or whose
  // patterns do not compile, is dropped with a log line rather than matching everything.
  void addWhiteListEntry(std::string_view origin);

  // Whether the whitelist governs the scheme at all (exact, case-sensitive comparison).
  bool schemeIsAllowed(std::string_view scheme) const;
  // Logs the rejection (one line) when the URL is refused and logFailure is true.
  bool URLIsAllowed(const Url& url, bool logFailure = true) const;
  // The same for a URL text; a text that is no URL is never allowed.
  bool URLIsAllowed(std::string_view urlText, bool logFailure = true) const;
  std::string errorStringForURL(const Url& url) const;
  // How a request to the URL is judged: refused (logged) when the whitelist governs its scheme,
  // compared in lower case so that "HTTP:" is governed like "http:", and rejects the URL.
  bool refusesRequestTo(const Url& url) const;
  // What an engine that asks nothing before a WebSocket handshake can check itself: a ws: or
  // wss: URL opens only when it matches one of the expressions (see WebSocketUrlExpression.h).
  // None: unlimited access.
  std::optional<std::vector<std::string>> webSocketUrlExpressions() const;

  // None: unlimited access (after the origin "*").
  const std::optional<std::vector<VYRWhitelistPattern>>& whitelist() const { return _whitelist; }
  // None: every scheme is governed.
  const std::optional<std::set<std::string, std::less<>>>& permittedSchemes() const { return _permittedSchemes; }
  const std::string& whitelistRejectionFormatString() const { return _whitelistRejectionFormatString; }
  // Part of building: set it before the whitelist is shared with other threads.
  void setWhitelistRejectionFormatString(std::string format) { _whitelistRejectionFormatString = std::move(format); }

 private:
  bool anyPatternMatches(const VYRWhitelistPattern::Subject& subject) const;
  std::string rejectionText(std::string_view absoluteText) const;
  bool refuse(std::string_view absoluteText, bool logFailure) const;

  std::optional<std::vector<VYRWhitelistPattern>> _whitelist;
  std::optional<std::set<std::string, std::less<>>> _permittedSchemes;
  std::string _whitelistRejectionFormatString;
};

}  // namespace vyr
