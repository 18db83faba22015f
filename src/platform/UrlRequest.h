#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Url.h"

namespace vyr::platform {

// Header names compare without regard to case, as HTTP's do.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::map<std::string, std::string, HeaderNameLess>;

inline constexpr int kUseProtocolCachePolicy = 0;

struct UrlRequest {
  Url url;
  std::optional<Url> mainDocumentUrl;
  Headers headers;
  int cachePolicy = kUseProtocolCachePolicy;
  double timeoutInterval = 60;
  // Given by the loading system; the same each time it asks about this one request.
  std::uint64_t identifier = 0;
  // For a navigation: the user's gesture it comes from (a click, a key), numbered as its web
  // view numbers them (latestUserGesture), when the engine says the navigation comes from one;
  // none for a script's own navigation, a frame's load, the host's loads.
  std::optional<std::uint64_t> userGesture;

  std::optional<std::string> header(const std::string& name) const {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
  }
};
using UrlRequestPtr = std::shared_ptr<const UrlRequest>;

// An error as the platform reports it (a failed load, a refused photo library...).
struct Error {
  std::string domain;
  long code = 0;
  std::string localizedDescription;
  std::optional<std::string> localizedRecoverySuggestion;
  std::optional<std::string> localizedFailureReason;
};
inline constexpr long kUrlErrorCancelled = -999;

}  // namespace vyr::platform
