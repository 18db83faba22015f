#pragma once
// One compiled whitelist pattern: up to four parts (scheme, host, port, path) that must all
// match a URL; an absent part matches anything. Immutable once built, so one pattern may be
// matched from several threads at once.
#include <optional>
#include <string>
#include <string_view>

#include "base/Regex.h"
#include "base/Url.h"

namespace vyr {

class VYRWhitelistPattern {
 public:
  // The parts of a URL that patterns look at, prepared once per decision. The views point into
  // the URL, which must outlive the subject.
  struct Subject {
    std::string_view scheme;
    std::optional<std::string_view> host;
    std::optional<int> port;
    // The decoded path with its dot segments removed, as a server would resolve it; none when
    // the path holds an escape that decodes to "/", "\", NUL or invalid UTF-8, because then
    // servers disagree on where it points, and no path part may match it.
    std::optional<std::string> path;

    static Subject of(const Url& url);
  };

  // The expression text for one part: the text matched literally, except that with wildcards
  // every "*" matches any run of characters and a final "/*" also matches nothing at all.
  static std::string regexFromPattern(std::string_view pattern, bool allowWildcards);

  // Each part is a text or none; none or "*" (for the scheme, host and port) or "/*" (for the
  // path) gives no part. Fails with why when a part's expression does not compile.
  static Expected<VYRWhitelistPattern> initWithScheme(const std::optional<std::string>& scheme,
                                                      const std::optional<std::string>& host,
                                                      const std::optional<std::string>& port,
                                                      const std::optional<std::string>& path);

  bool matches(const Url& url) const;
  bool matches(const Subject& subject) const;

  // The parts as given (none where the pattern has no such part), for those who express the
  // pattern in another form.
  bool schemeMatches(std::string_view scheme) const;
  const std::optional<std::string>& hostText() const { return _hostText; }
  std::optional<long long> port() const { return _port; }
  const std::optional<std::string>& pathText() const { return _pathText; }

 private:
  VYRWhitelistPattern() = default;

  std::optional<vyr::Regex> _scheme;
  std::optional<vyr::Regex> _host;
  // Saturated, so a port text beyond any real port matches no URL.
  std::optional<long long> _port;
  std::optional<vyr::Regex> _path;
  std::optional<std::string> _hostText;
  std::optional<std::string> _pathText;
};

}  // namespace vyr
