#pragma once
// A whitelist pattern written as what a web engine can check by itself, for the WebSocket
// handshakes it asks the host nothing about: an expression over a ws: or wss: URL's text as
// the engine writes it (scheme and host in lower case, no default port, dot segments resolved,
// escapes kept). It matches only URLs that the pattern allows. Where the pattern limits the
// path, a path holding an escape ("%") matches no expression (the pattern reads the decoded
// path, which an expression cannot): such a URL stays closed, though the pattern allows it.
//
// The expressions use what PCRE and the engine's content rules both read: literals, special
// characters escaped with "\", classes "[...]" and "[^...]", "*", "?", groups, "^" and "$"; no
// alternation.
#include <optional>
#include <string>
#include <string_view>

#include "host/VYRWhitelistPattern.h"

namespace vyr {

// None when the pattern allows no URL of that scheme that an expression can single out.
std::optional<std::string> webSocketUrlExpression(std::string_view socketScheme, const VYRWhitelistPattern& pattern);

}  // namespace vyr
