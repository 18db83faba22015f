#pragma once
// Intercepts the web views' requests: answers photo-library URLs and the bridge's exec path,
// and refuses with 401 what the whitelist rejects, for requests of registered containers.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/UrlLoading.h"

namespace vyr {

class VYRViewController;
class VYRWhitelist;

class VYRURLProtocol : public platform::UrlProtocolHandler {
 public:
  static void registerViewController(const std::shared_ptr<VYRViewController>& viewController);
  static void unregisterViewController(std::int64_t identity);

  // Registration with the loading system happens in registerViewController; these do nothing.
  static void registerTLHttpURLProtocol() {}
  static void registerURLProtocol() {}

  bool canInitWithRequest(const platform::UrlRequest& request) override;
  static platform::UrlRequest canonicalRequestForRequest(const platform::UrlRequest& request) { return request; }
  static bool requestIsCacheEquivalent(const platform::UrlRequest&, const platform::UrlRequest&) { return false; }
  void startLoading(const platform::UrlRequest& request, std::shared_ptr<platform::UrlProtocolClient> client) override;
  // Every answer is given whole as it starts: nothing to stop.
  void stopLoading() {}
  // The exec path: its "cmds" and "rc" headers decide.
  std::vector<std::string> pathsDecidedByHeaders() const override;
  std::optional<std::vector<std::string>> webSocketUrlsAllowed() const override;

  static void sendResponseWithResponseCode(platform::UrlProtocolClient& client, const platform::UrlRequest& request,
                                           int statusCode, const std::optional<Bytes>& data,
                                           const std::optional<std::string>& mimeType);
  // The identity a request names: its "vc" header when that names a registered container,
  // otherwise the number after the last "(" of its user agent when that one is registered.
  static std::optional<std::int64_t> senderOf(const platform::UrlRequest& request);

 private:
  // An exec request that only wakes the queue: it carries "rc" and no commands.
  static bool isPoke(const platform::UrlRequest& request);
  // Whether the shared whitelist governs the URL's scheme and rejects the URL (logged).
  static bool isRefused(const Url& url);
  // Whether the URL is a file URL outside the app's folders (logged as a whitelist rejection).
  static bool refusesFile(const Url& url);
};

}  // namespace vyr
