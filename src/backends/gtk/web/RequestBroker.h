#pragma once
// The UI process's end of the web-process extension's socket. The extension hands it every
// request that a page is about to send; the broker asks the registered URL-loading handlers
// on its own threads (never the main thread, which may be waiting for that very web process)
// and answers at once whether the host answers the request itself. Claimed requests are kept
// until the host's scheme asks for them by id.
//
// The broker serves only the processes that run as this user and name the secret handed to the
// host's web processes at their start; it keeps a bounded number of connections and reads a
// message only as its bytes arrive. A connection has a fixed time from its accept to say hello,
// however its bytes trickle; those still to say it have places of their own, the oldest
// dropped for a newcomer, so that a flood of silent ones never keeps out a new web process.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/gtk/web/BrokerProtocol.h"
#include "platform/UrlLoading.h"

namespace vyr::gtk {

class GtkUrlLoading;

struct ClaimedRequest {
  platform::UrlRequest request;
  std::shared_ptr<platform::UrlProtocolHandler> handler;
};

class RequestBroker {
 public:
  // More web processes than this at once are not served.
  static constexpr std::size_t kMaxConnections = 32;
  // Connections that have not said hello yet, besides those.
  static constexpr std::size_t kMaxAwaitingHello = 8;
  // How long a connection has from its accept to say hello.
  static constexpr std::chrono::milliseconds kHelloLimit{5000};

  // `onWebProcess` is told, on the broker's thread, of each web process whose extension said
  // hello, by its process id as this host sees it (the kernel's, not the one the process names).
  explicit RequestBroker(const GtkUrlLoading& loading, std::function<void(pid_t)> onWebProcess = {},
                         std::chrono::milliseconds helloLimit = kHelloLimit);
  ~RequestBroker();
  RequestBroker(const RequestBroker&) = delete;
  RequestBroker& operator=(const RequestBroker&) = delete;

  // The socket file that the extension connects to; empty when listening failed.
  const std::string& socketPath() const { return path_; }
  // The private folder (mode 0700) that holds it, which the web processes must be able to reach.
  const std::string& socketFolder() const { return folder_; }
  // What a connection's hello must name; handed to the web processes at their start.
  const std::string& secret() const { return secret_; }
  // How many web processes' extensions have said hello.
  int extensionsAnswered() const { return hellos_.load(); }
  // The user agent a page sends, for requests whose headers do not carry it yet.
  void setUserAgentOfPage(std::uint64_t pageId, const std::string& userAgent);
  std::optional<ClaimedRequest> takeClaimed(std::uint64_t id);

  // The verdict on one request ('C', 'P' or 'X'); a claimed request is kept for the host's
  // scheme.
  char verdictOn(broker::RequestMessage message);

 private:
  void acceptLoop();
  struct Connection {
    int fd = -1;
    bool greeted = false;
    bool dropped = false;  // shut down to make room, its thread about to close it
  };
  void serve(int fd, std::uint64_t serial, std::chrono::steady_clock::time_point accepted);
  bool helloIsValid(int fd, std::chrono::steady_clock::time_point deadline);
  // Counts the connection among the served ones; false when their places are taken.
  bool greet(std::uint64_t serial);
  // Makes room for one more connection awaiting its hello (mutex_ held).
  void dropOldestAwaitingHello();
  bool answer(int fd, const std::string& body);
  void joinFinished();
  const GtkUrlLoading& loading_;
  const std::function<void(pid_t)> onWebProcess_;
  std::string folder_;
  std::string path_;
  std::string secret_;
  std::chrono::milliseconds helloLimit_;
  int listener_ = -1;
  std::atomic<int> hellos_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::uint64_t, ClaimedRequest> claimed_;
  std::map<std::uint64_t, std::string> userAgents_;
  std::map<std::uint64_t, Connection> connections_;
  std::map<std::uint64_t, std::thread> threads_;
  std::vector<std::uint64_t> finished_;
  std::thread acceptor_;
};

}  // namespace vyr::gtk
