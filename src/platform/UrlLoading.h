#pragma once
// The URL-loading system: handlers registered with it are asked about every request of the
// process on the loading system's threads, and answer the ones they claim through a client.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "platform/UrlRequest.h"

namespace vyr::platform {

struct HttpResponse {
  Url url;
  int statusCode = 200;
  std::string httpVersion = "HTTP/1.1";
  Headers headers;
};

inline constexpr int kUrlCacheStorageNotAllowed = 2;

// Receives the answer to one claimed request; callable from any thread.
class UrlProtocolClient {
 public:
  virtual ~UrlProtocolClient() = default;
  virtual void didReceiveResponse(const HttpResponse& response, int cacheStoragePolicy) = 0;
  virtual void didLoadData(const Bytes& data) = 0;
  virtual void didFinishLoading() = 0;
};

class UrlProtocolHandler {
 public:
  virtual ~UrlProtocolHandler() = default;
  // Whether the handler answers this request itself; asked on a loading thread, possibly more
  // than once for one request.
  virtual bool canInitWithRequest(const UrlRequest& request) = 0;
  virtual void startLoading(const UrlRequest& request, std::shared_ptr<UrlProtocolClient> client) = 0;
  // URL paths whose requests the handler decides on their headers, not on the URL and the
  // user agent alone. A loading system that cannot show every request's headers to
  // canInitWithRequest routes requests for these paths where it can.
  virtual std::vector<std::string> pathsDecidedByHeaders() const { return {}; }
  // The WebSocket URLs the handler lets open: a ws: or wss: URL's text must match one of these
  // expressions (see host/WebSocketUrlExpression.h); none: it refuses no handshake. A loading
  // system that cannot ask canInitWithRequest about every handshake has them checked instead.
  virtual std::optional<std::vector<std::string>> webSocketUrlsAllowed() const { return std::nullopt; }
};

class UrlLoading {
 public:
  virtual ~UrlLoading() = default;
  // Handlers registered later are asked first.
  virtual void registerHandler(std::shared_ptr<UrlProtocolHandler> handler) = 0;
};

}  // namespace vyr::platform
