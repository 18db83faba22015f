#pragma once
// The UI process's end of the web-process extension's socket. The extension hands it every
// request that a page is about to send; the broker asks the registered URL-loading handlers
// on its own threads (never the main thread, which may be waiting for that very web process)
// and answers at once whether the host answers the request itself. Claimed requests are kept
// until the host's scheme asks for them by id.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/UrlLoading.h"

namespace vyr::gtk {

class GtkUrlLoading;

struct ClaimedRequest {
  platform::UrlRequest request;
  std::shared_ptr<platform::UrlProtocolHandler> handler;
};

class RequestBroker {
 public:
  explicit RequestBroker(const GtkUrlLoading& loading);
  ~RequestBroker();
  RequestBroker(const RequestBroker&) = delete;
  RequestBroker& operator=(const RequestBroker&) = delete;

  // The socket file that the extension connects to; empty when listening failed.
  const std::string& socketPath() const { return path_; }
  // The private folder (mode 0700) that holds it, which the web processes must be able to reach.
  const std::string& socketFolder() const { return folder_; }
  // How many web processes' extensions have said hello.
  int extensionsAnswered() const { return hellos_.load(); }
  // The user agent a page sends, for requests whose headers do not carry it yet.
  void setUserAgentOfPage(std::uint64_t pageId, const std::string& userAgent);
  std::optional<ClaimedRequest> takeClaimed(std::uint64_t id);

 private:
  void acceptLoop();
  void serve(int fd);
  bool answer(int fd, const std::string& body);
  const GtkUrlLoading& loading_;
  std::string folder_;
  std::string path_;
  int listener_ = -1;
  std::atomic<int> hellos_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::uint64_t, ClaimedRequest> claimed_;
  std::map<std::uint64_t, std::string> userAgents_;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace vyr::gtk
