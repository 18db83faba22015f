#include "host/WebSocketUrlExpression.h"

#include "base/Text.h"

namespace vyr {
namespace {

std::string literal(std::string_view text) {
  constexpr std::string_view kSpecial = ".*+?()[]{}^$|\\";
  std::string out;
  for (char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// What a host named literally may hold; anything else could never be a host as the engine
// writes it, or would let the expression read part of the URL as the host.
bool isPlainHost(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

// A character the engine writes as it is in a path; a pattern holding another one would be
// compared with its escaped form.
bool isRawInPath(char c) {
  auto u = static_cast<unsigned char>(c);
  return u > 0x20 && u < 0x7f && std::string_view("\"#<>?`{}%\\").find(c) == std::string_view::npos;
}

std::optional<std::string> hostExpression(const std::optional<std::string>& host) {
  // Any host: anything up to the path, credentials and port included.
  if (!host) return "[^/]*";
  std::string_view name = *host;
  std::string expression = "([^/@]*@)?";
  if (name.starts_with("*.")) {
    expression += "([a-z0-9.-]*\\.)?";
    name.remove_prefix(2);
  }
  std::string lower = toLower(name);
  if (!isPlainHost(lower)) return std::nullopt;
  return expression + literal(lower);
}

// Any run of characters a path holds as they are: an escape or the query ends it.
constexpr std::string_view kPathRun = "[^%?]*";

std::optional<std::string> pathExpression(const std::optional<std::string>& path) {
  if (!path) return "/";
  std::string_view text = *path;
  bool optionalTail = text.ends_with("/*");
  if (optionalTail) text.remove_suffix(2);
  std::string expression;
  for (char c : text) {
    if (c == '*') expression += kPathRun;
    else if (isRawInPath(c)) expression += literal(std::string_view(&c, 1));
    else return std::nullopt;
  }
  if (optionalTail) expression += "(/" + std::string(kPathRun) + ")?";
  return expression + "(\\?.*)?$";
}

}  // namespace

std::optional<std::string> webSocketUrlExpression(std::string_view socketScheme, const VYRWhitelistPattern& pattern) {
  auto host = hostExpression(pattern.hostText());
  auto path = pathExpression(pattern.pathText());
  if (!host || !path) return std::nullopt;
  std::string port = pattern.port() ? ":" + std::to_string(*pattern.port()) : "(:[0-9]+)?";
  return "^" + std::string(socketScheme) + "://" + *host + port + *path;
}

}  // namespace vyr
