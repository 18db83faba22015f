/*
 * Splits a URL reference into its parts, resolves references against a base and converts percent
 * escapes. uriparser decides whether a text is valid; `Url::parse` then cuts the text at its
 * delimiters and copies the pieces, so a `Url` does not depend on the parsed input. Resolving
 * writes the combined URI back to text and sends that through the same parser, so both routes
 * apply the same checks. `fileUrlWithPath` goes the other way, escaping a path before parsing it.
 */
#include "base/Url.h"

#include <uriparser/Uri.h>

#include <cstdlib>
#include <filesystem>

#include "base/Text.h"

namespace vyr {
namespace {

// Owns a uriparser result; its ranges point into the text it was parsed from.
class ParsedUri {
 public:
  // The text must outlive this object, because the parsed ranges are pointers into it. `ok_`
  // records success, and the destructor frees the members only then.
  explicit ParsedUri(std::string_view text) {
    const char* error = nullptr;
    ok_ = uriParseSingleUriExA(&uri_, text.data(), text.data() + text.size(), &error) == URI_SUCCESS;
  }
  ~ParsedUri() {
    if (ok_) uriFreeUriMembersA(&uri_);
  }
  // A copy would hold the same pointers, and both destructors would free them.
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;

  bool ok() const { return ok_; }
  const UriUriA& uri() const { return uri_; }
  UriUriA* get() { return &uri_; }

 private:
  UriUriA uri_{};
  bool ok_ = false;
};

// A null `first` means that the component is absent; an equal `first` and `afterLast` give an
// empty but present one.
std::optional<std::string_view> rangeText(const UriTextRangeA& range) {
  if (!range.first) return std::nullopt;
  return std::string_view(range.first, static_cast<std::size_t>(range.afterLast - range.first));
}

bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Works byte by byte, so a character outside ASCII becomes one escape per byte: "é" gives
// "%C3%A9". The loop variable is unsigned so that `c >> 4` stays a valid index from 0 to 15.
std::string escapeExcept(std::string_view text, std::string_view keep) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isAsciiAlnum(c) || keep.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  ParsedUri parsed(text);
  if (!parsed.ok()) return std::nullopt;
  const UriUriA& uri = parsed.uri();

  Url url;
  url.text_ = std::string(text);
  std::size_t pos = 0;
  if (auto scheme = rangeText(uri.scheme)) {
    url.scheme_ = std::string(*scheme);
    pos = scheme->size() + 1;  // the ":"
  }
  // The text is a valid reference, so plain scanning finds the component boundaries: an
  // authority holds none of "/?#", a path none of "?#", a query no "#".
  if (text.substr(pos, 2) == "//") {
    pos = text.find_first_of("/?#", pos + 2);
    if (pos == std::string_view::npos) pos = text.size();
    if (auto host = rangeText(uri.hostText); host && !host->empty()) url.host_ = std::string(*host);
    if (auto port = rangeText(uri.portText); port && !port->empty()) {
      long value = 0;
      for (char c : *port) {
        value = value * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused before `value` can overflow.
        // Leading zeros do no harm: "0081" gives 81.
        if (value > 65535) return std::nullopt;
      }
      url.port_ = static_cast<int>(value);
    }
  }
  std::size_t pathEnd = text.find_first_of("?#", pos);
  if (pathEnd == std::string_view::npos) pathEnd = text.size();
  url.encodedPath_ = std::string(text.substr(pos, pathEnd - pos));
  std::size_t fragmentStart = text.find('#', pathEnd);
  if (pathEnd < text.size() && text[pathEnd] == '?') {
    // Only "#" ends the query, so a further "?" stays part of it, as in "x=1?y".
    std::size_t queryEnd = fragmentStart == std::string_view::npos ? text.size() : fragmentStart;
    url.query_ = std::string(text.substr(pathEnd + 1, queryEnd - pathEnd - 1));
  }
  if (fragmentStart != std::string_view::npos) url.fragment_ = std::string(text.substr(fragmentStart + 1));

  auto decoded = removePercentEscapes(url.encodedPath_);
  // A path that cannot be decoded does not make the URL invalid; it leaves `path_` empty and
  // clears the flag, while `encodedPath_` keeps the text.
  if (decoded && decoded->find('\0') == std::string::npos) {
    url.path_ = std::move(*decoded);
  } else {
    url.pathDecodable_ = false;
  }
  return url;
}

std::optional<Url> Url::parse(std::string_view text, const Url& base) {
  ParsedUri reference(text);
  ParsedUri baseUri(base.absoluteString());
  if (!reference.ok() || !baseUri.ok() || !baseUri.uri().scheme.first) return std::nullopt;
  UriUriA resolved{};
  // The resolved URI may share ranges with both inputs, so `reference` and `baseUri` have to stay
  // alive until it has been written out. Strict resolving keeps "http:g" as it is, even against an
  // http base.
  if (uriAddBaseUriExA(&resolved, reference.get(), baseUri.get(), URI_RESOLVE_STRICTLY) != URI_SUCCESS) {
    uriFreeUriMembersA(&resolved);
    return std::nullopt;
  }
  // uriparser writes an IPv6 host from its parsed bytes, in full form; written through the
  // literal branch it keeps the text of the reference or base, as that URL wrote it.
  if (resolved.hostData.ip6) {
    std::free(resolved.hostData.ip6);  // the default memory manager allocated it
    resolved.hostData.ip6 = nullptr;
    resolved.hostData.ipFuture = resolved.hostText;
  }
  int length = 0;
  std::string out;
  if (uriToStringCharsRequiredA(&resolved, &length) == URI_SUCCESS) {
    // The extra character is room for the terminator that uriparser writes; the later resize takes
    // it off again.
    out.resize(static_cast<std::size_t>(length) + 1);
    if (uriToStringA(out.data(), &resolved, length + 1, nullptr) != URI_SUCCESS) out.clear();
    out.resize(static_cast<std::size_t>(length));
  }
  uriFreeUriMembersA(&resolved);
  return out.empty() ? std::nullopt : parse(out);
}

Url Url::fileUrlWithPath(std::string_view path) {
  std::string absolute(path);
  if (absolute.empty() || absolute.front() != '/') absolute = (std::filesystem::current_path() / absolute).string();
  // A path segment may hold the sub-delimiters, ":" and "@"; "?", "#" and "%" must be escaped.
  auto url = parse("file://" + escapeExcept(absolute, "-._~!$&'()*+,;=:@/"));
  return std::move(*url);  // every byte outside the kept set is escaped, so the text always parses
}

bool Url::isFileUrl() const { return toLower(scheme_) == "file"; }

std::string addPercentEscapes(std::string_view text) { return escapeExcept(text, "!*'();:@&=+$,/?#[]~-._"); }

std::string percentEscapeComponent(std::string_view text) { return escapeExcept(text, "-._~"); }

std::optional<std::string> removePercentEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text; "%4" at its end is refused here and not read past the
    // end.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked once the whole text is decoded, since one character may be spread over several
  // escapes.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::string removeDotSegments(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  // Cuts `out` back to before its last slash. Without a slash it empties `out`, and an empty `out`
  // stays empty, which is why ".." cannot climb above the root.
  auto dropLastSegment = [&out] {
    std::size_t slash = out.rfind('/');
    out.erase(slash == std::string::npos ? 0 : slash);
  };
  std::string_view in = path;
  // Each round shortens `in`, so the loop ends. "/a/b/c/./../../g" first moves "/a/b/c" to `out`;
  // "/./" adds nothing, each "/../" drops one segment and leaves "/a", and "/g" completes "/a/g".
  while (!in.empty()) {
    if (in.starts_with("../")) {
      in.remove_prefix(3);
    } else if (in.starts_with("./")) {
      in.remove_prefix(2);
    } else if (in.starts_with("/./")) {
      // Two of the three characters go; the remaining slash leads the next segment.
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.starts_with("/../")) {
      in.remove_prefix(3);
      dropLastSegment();
    } else if (in == "/..") {
      in = "/";
      dropLastSegment();
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      // The search starts at 1 so that a leading slash stays with its own segment. "/..." arrives
      // here as an ordinary name.
      std::size_t next = in.find('/', 1);
      if (next == std::string_view::npos) next = in.size();
      out.append(in.substr(0, next));
      in.remove_prefix(next);
    }
  }
  return out;
}

}  // namespace vyr
