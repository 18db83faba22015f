/*
 * Answers HTTP requests on a thread of its own while the test thread reads back which paths were
 * asked for. The constructor has the socket listening and its port known before it starts that
 * thread, so url() is usable as soon as the object exists. serve() takes one connection at a time,
 * and the list of paths that both threads use is touched only under the mutex.
 */
#include "tests/e2e/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vyr::e2e {

LoopbackServer::LoopbackServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 16);
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

// The shutdown makes a blocked accept4 fail, which ends serve(). The descriptor is closed only
// after the join, so its number cannot be reused while the thread still holds it.
LoopbackServer::~LoopbackServer() {
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

std::string LoopbackServer::url(const std::string& host, const std::string& path) const {
  return "http://" + host + ":" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

void LoopbackServer::serve() {
  for (;;) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    auto first = request.find(' ');
    auto second = request.find(' ', first + 1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 2 characters from 4: "/a". A
    // request without two spaces is recorded as an empty path.
    std::string path = first == std::string::npos || second == std::string::npos ? "" : request.substr(first + 1, second - first - 1);
    {
      std::lock_guard lock(mutex_);
      // Recorded before the answer is sent, so a page that has its answer can rely on paths()
      // holding the request.
      paths_.push_back(path);
    }
    bool html = path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0;
    std::string body = html ? "<html><body>server page " + path + "</body></html>" : "served " + path;
    std::string response = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(html ? "text/html" : "text/plain") +
                           "\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n" + body;
    ::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
    ::close(fd);
  }
}

}  // namespace vyr::e2e
