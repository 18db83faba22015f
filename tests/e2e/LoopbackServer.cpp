/*
 * Each server owns a listening socket and one thread that runs serve(), which takes connections
 * one after another and closes each after its answer. The recorded paths are the state shared with
 * the story's thread, so both sides reach them under mutex_. Shutting the listener down ends the
 * accept loop, and with it the thread.
 */
#include "tests/e2e/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <glib.h>

#include <cctype>

namespace vyr::e2e {
namespace {

// The value of a request header, named in any case; empty when it has none.
std::string headerValue(const std::string& request, const std::string& name) {
  // Only the copy is lowered, byte for byte, so an offset found in it also fits the request, whose
  // value keeps its case. The leading line break makes the name match only at the start of a
  // header line.
  std::string lower;
  for (char c : request) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string wanted = "\r\n";
  for (char c : name) wanted += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  wanted += ":";
  auto at = lower.find(wanted);
  if (at == std::string::npos) return {};
  auto start = request.find_first_not_of(' ', at + wanted.size());
  auto end = request.find("\r\n", start);
  return request.substr(start, end - start);
}

// The answer that accepts a WebSocket handshake with this key.
std::string handshakeAccepted(const std::string& key) {
  // The client checks this value: the base64 of the SHA-1 of its key followed by the protocol's
  // fixed GUID.
  std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[20];
  gsize size = sizeof digest;
  g_checksum_get_digest(sha1, digest, &size);
  g_checksum_free(sha1);
  gchar* accept = g_base64_encode(digest, size);
  std::string response = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Accept: ") + accept + "\r\n\r\n";
  g_free(accept);
  return response;
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the system picks a free one, which getsockname reads back below.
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

LoopbackServer::~LoopbackServer() {
  ::shutdown(listener_, SHUT_RDWR);
  // The shutdown makes the blocked accept4 fail and serve() return. Closing waits for the join, so
  // the thread never uses a closed descriptor.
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
    // A request may arrive in pieces, so reading goes on to the blank line that ends the headers,
    // or to the end of the connection.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    auto first = request.find(' ');
    auto second = request.find(' ', first + 1);
    // "GET /a.html HTTP/1.1" has its spaces at 3 and 11, which gives the 7 characters "/a.html".
    // Without two spaces the path is empty, and is still recorded.
    std::string path = first == std::string::npos || second == std::string::npos ? "" : request.substr(first + 1, second - first - 1);
    {
      // Recorded before answering, so a client that has its answer finds its path in paths().
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
    }
    if (auto key = headerValue(request, "Sec-WebSocket-Key"); !key.empty()) {
      std::string response = handshakeAccepted(key);
      ::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
      ::close(fd);
      continue;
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

int unusedLoopbackPort() {
  // Bound but never listening; after the close nothing reserves the port.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace vyr::e2e
