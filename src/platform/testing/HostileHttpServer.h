/*
 * Gives a client under test canned answers, good and bad, over real sockets. One thread accepts
 * connections and starts another for each; that one reads a single request's headers, records the
 * path, sends what respond picks for it and closes. The destructor raises stopping_, which the
 * long answers look at between steps, then ends the accepting and joins every thread.
 */
#pragma once
// Test support: a loopback HTTP server that misbehaves on request, each path naming what it
// does, and a port on which nothing listens. Included by test programs only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vyr::testing {

class HostileServer {
 public:
  HostileServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port was left at 0, so the system chose a free one; it is read back here for url().
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 16);
    // Started last, when every member is built and the socket is listening.
    acceptor_ = std::thread([this] { acceptAll(); });
  }
  ~HostileServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // Joined before the connections: once it has ended, no thread can be added to the list walked
    // below.
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (auto& t : connections_) t.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // How many requests asked for the path.
  int requests(const std::string& path) {
    std::lock_guard lock(askedMutex_);
    // The whole text must match, so a query counts as part of the path.
    return static_cast<int>(std::count(asked_.begin(), asked_.end(), path));
  }

 private:
  void acceptAll() {
    while (!stopping_) {
      int fd = ::accept(listener_, nullptr, nullptr);
      // Shutting down the listener makes accept fail, which is how this thread leaves its wait.
      if (fd < 0) return;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }
  static bool sendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      // One send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, a client
      // that hung up early would end the test program by SIGPIPE.
      ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  void serve(int fd) {
    std::string request;
    char buffer[4096];
    // The blank line may arrive split over two reads, so all the text so far is searched.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // Skips "GET ": in "GET /ok HTTP/1.1" the next space is at 7, and 7 - 4 = 3 characters give
    // "/ok".
    std::string path = request.substr(4, request.find(' ', 4) - 4);
    {
      std::lock_guard lock(askedMutex_);
      // Recorded before answering, so a client holding its answer finds the request already
      // counted.
      asked_.push_back(path);
    }
    respond(fd, path);
    ::close(fd);
  }
  // A path that matches no branch gets no bytes at all, just a closed connection.
  void respond(int fd, const std::string& path) {
    if (path == "/ok") {
      sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    } else if (path == "/missing") {
      sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    } else if (path.rfind("/hops/", 0) == 0) {
      // "/hops/2" redirects to "/hops/1", then "/hops/0", which answers: three requests for two
      // redirects.
      int left = std::stoi(path.substr(6));
      if (left == 0) sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nlast");
      else redirect(fd, "/hops/" + std::to_string(left - 1));
    } else if (path.rfind("/to?", 0) == 0) {
      redirect(fd, path.substr(4));  // to the URL after "?"
    } else if (path == "/to-file") {
      redirect(fd, "file:///etc/passwd");
    } else if (path == "/to-ftp") {
      redirect(fd, "ftp://127.0.0.1:" + std::to_string(port_) + "/x");
    } else if (path == "/chunked-25mb") {
      sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
      std::string chunk(1 << 20, 'x');
      char size[32];
      // A chunk's size is written in hexadecimal: 1 << 20 bytes become "100000".
      std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
      for (int i = 0; i < 25 && !stopping_; ++i)
        if (!sendAll(fd, size + chunk + "\r\n")) return;
      // The empty chunk marks the end of the body, whose total length was never announced.
      sendAll(fd, "0\r\n\r\n");
    } else if (path == "/announced-25mb") {
      sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 26214400\r\nConnection: close\r\n\r\n");
      std::string chunk(1 << 20, 'x');
      // 25 chunks of 1048576 bytes make exactly the 26214400 announced above.
      for (int i = 0; i < 25 && !stopping_; ++i)
        if (!sendAll(fd, chunk)) return;
    } else if (path == "/slow") {
      sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n");
      // Then nothing, until the client gives up or the server ends.
      for (int i = 0; i < 100 && !stopping_; ++i) {
        char probe;
        // Zero means the client closed its end; with nothing to read, the call returns -1 at once
        // and the wait goes on, for about 5 seconds at most (100 times 50 ms).
        if (::recv(fd, &probe, 1, MSG_DONTWAIT) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  }
  void redirect(int fd, const std::string& location) {
    sendAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::mutex askedMutex_;  // apart: the destructor joins connections under mutex_
  std::vector<std::string> asked_;
};

// A port on which nothing listens.
inline int closedPort() {
  // Bound only to learn a free port, never listened on, and released before returning, so a
  // connection is refused unless another program takes the port meanwhile.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace vyr::testing
