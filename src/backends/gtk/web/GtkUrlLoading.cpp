/*
 * Keeps the registered handlers in one mutex-guarded list, newest first, and answers from it which
 * handler takes a request and what limits the handlers set.
 */
#include "backends/gtk/web/GtkUrlLoading.h"

namespace vyr::gtk {

void GtkUrlLoading::registerHandler(std::shared_ptr<platform::UrlProtocolHandler> handler) {
  std::lock_guard lock(mutex_);
  // Registering A, then B gives B, A, so B is asked first.
  handlers_.insert(handlers_.begin(), std::move(handler));
}

std::shared_ptr<platform::UrlProtocolHandler> GtkUrlLoading::claimer(const platform::UrlRequest& request) const {
  std::vector<std::shared_ptr<platform::UrlProtocolHandler>> handlers;
  {
    std::lock_guard lock(mutex_);
    // The copy lets handlers be asked without the lock, and its shared pointers keep them alive
    // meanwhile.
    handlers = handlers_;
  }
  for (const auto& h : handlers)
    if (h->canInitWithRequest(request)) return h;
  return nullptr;
}

}  // namespace vyr::gtk

namespace vyr::gtk {

std::vector<std::string> GtkUrlLoading::pathsDecidedByHeaders() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  // Handlers answer under the lock here, so they must not call back into this object.
  for (const auto& h : handlers_)
    for (auto& p : h->pathsDecidedByHeaders()) paths.push_back(std::move(p));
  return paths;
}

}  // namespace vyr::gtk

namespace vyr::gtk {

std::vector<std::vector<std::string>> GtkUrlLoading::webSocketUrlsAllowed() const {
  std::lock_guard lock(mutex_);
  std::vector<std::vector<std::string>> lists;
  // A handler without a limit adds nothing; an empty list is still added, as it allows no URL.
  for (const auto& h : handlers_)
    if (auto allowed = h->webSocketUrlsAllowed()) lists.push_back(std::move(*allowed));
  return lists;
}

}  // namespace vyr::gtk
