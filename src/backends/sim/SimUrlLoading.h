#pragma once
// The simulated URL-loading system. Each request is decided and answered on a loader thread
// of its own, as the platform's loading threads do; requests that no handler claims go to a
// simulated network that records them and answers 200 with an empty body.
#include <mutex>
#include <vector>

#include "platform/UrlLoading.h"

namespace vyr::sim {

struct SimResponse {
  bool claimed = false;
  std::optional<platform::HttpResponse> response;
  int cacheStoragePolicy = -1;
  Bytes body;
  bool finished = false;
  std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

class SimUrlLoading : public platform::UrlLoading {
 public:
  void registerHandler(std::shared_ptr<platform::UrlProtocolHandler> handler) override;
  // Sends the request from a loader thread and waits for its answer. `asks` is how many times
  // the loading system asks the handlers about it before it starts loading.
  SimResponse load(const platform::UrlRequest& request, int asks = 1);
  std::vector<std::string> networkRequests() const;
  std::size_t handlerCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<platform::UrlProtocolHandler>> handlers_;
  std::vector<std::string> network_;
};

}  // namespace vyr::sim
