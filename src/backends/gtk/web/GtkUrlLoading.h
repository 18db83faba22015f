#pragma once
// The handlers registered with the URL-loading system. The request broker asks them about
// each request of the web pages, on its own threads.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/UrlLoading.h"

namespace vyr::gtk {

class GtkUrlLoading : public platform::UrlLoading {
 public:
  void registerHandler(std::shared_ptr<platform::UrlProtocolHandler> handler) override;
  // The handler that claims the request, or nullptr; handlers registered later ask first.
  std::shared_ptr<platform::UrlProtocolHandler> claimer(const platform::UrlRequest& request) const;
  // Every registered handler's paths decided by headers.
  std::vector<std::string> pathsDecidedByHeaders() const;
  // The WebSocket URLs each handler that limits them lets open.
  std::vector<std::vector<std::string>> webSocketUrlsAllowed() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<platform::UrlProtocolHandler>> handlers_;
};


}  // namespace vyr::gtk
