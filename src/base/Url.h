#pragma once
// A parsed absolute or relative URL reference, strict RFC 3986: text with blanks, backslashes,
// control bytes, bytes outside ASCII, malformed percent escapes or a second "@" in the authority
// is no URL. The input text is kept as the absolute string.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vyr {

class Url {
 public:
  // None when the text is no URL reference (also when the port is above 65535).
  [[nodiscard]] static std::optional<Url> parse(std::string_view text);
  // Resolves a reference against a base URL (RFC 3986 section 5); none when either does not
  // parse or the base has no scheme.
  [[nodiscard]] static std::optional<Url> parse(std::string_view text, const Url& base);
  // The file URL of a file system path (percent-escaped as needed); a relative path is taken
  // from the current folder.
  static Url fileUrlWithPath(std::string_view path);

  const std::string& absoluteString() const { return text_; }
  // Scheme as written (no case change); empty for a relative reference.
  const std::string& scheme() const { return scheme_; }
  // Host as written, without brackets for IPv6 literals; none when the URL names no host
  // (also for an empty authority, as in "file:///a").
  const std::optional<std::string>& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  // The path with its percent escapes decoded; "" when empty. A path whose escapes decode to
  // invalid UTF-8 or to a NUL byte has no decoded form: it reads as "" here (so it names no
  // file and a C string of it cannot be cut short) and `isPathDecodable` is false.
  const std::string& path() const { return path_; }
  bool isPathDecodable() const { return pathDecodable_; }
  // The path as written, escapes kept.
  const std::string& encodedPath() const { return encodedPath_; }
  const std::optional<std::string>& query() const { return query_; }
  // The fragment as the URL holds it, with its percent escapes.
  const std::optional<std::string>& fragment() const { return fragment_; }
  bool isFileUrl() const;

  bool operator==(const Url& other) const { return text_ == other.text_; }

 private:
  std::string text_;
  std::string scheme_;
  std::optional<std::string> host_;
  std::optional<int> port_;
  std::string path_;
  bool pathDecodable_ = true;
  std::string encodedPath_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Percent-escapes every byte outside RFC 3986's unreserved set and the characters that the
// platform's "add percent escapes" keeps ("!*'();:@&=+$,/?#[]~-._" and alphanumerics).
std::string addPercentEscapes(std::string_view text);
// Percent-escapes every byte outside RFC 3986's unreserved set, so the text fits in any one
// part of a URL (a query value, a fragment), as a page's encodeURIComponent writes it.
std::string percentEscapeComponent(std::string_view text);
// Decodes %XX escapes; none when an escape is malformed or the result is not valid UTF-8.
[[nodiscard]] std::optional<std::string> removePercentEscapes(std::string_view text);
// RFC 3986 section 5.2.4: removes "." and ".." segments; ".." never climbs above the root.
std::string removeDotSegments(std::string_view path);

}  // namespace vyr
