#pragma once
// A small HTTP server on 127.0.0.1 for the stories: every request is recorded by its path and
// answered 200 with a text naming that path (an HTML page for paths ending in ".html"), open
// to pages of every origin; a WebSocket handshake is accepted (and the connection then closed).
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vyr::e2e {

// A loopback port nothing listens on: one the system just gave out and took back.
int unusedLoopbackPort();

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  int port() const { return port_; }
  std::string url(const std::string& host, const std::string& path) const;
  std::vector<std::string> paths() const;

 private:
  void serve();
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

}  // namespace vyr::e2e
