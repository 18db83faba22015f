#include "backends/gtk/web/RequestBroker.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "backends/gtk/web/BrokerProtocol.h"
#include "backends/gtk/web/GtkUrlLoading.h"

namespace vyr::gtk {
namespace {

constexpr std::size_t kMaxClaimedWaiting = 4096;

bool readAll(int fd, char* out, std::size_t n) {
  while (n > 0) {
    ssize_t got = ::read(fd, out, n);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    out += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::string> readMessage(int fd) {
  unsigned char length[4];
  if (!readAll(fd, reinterpret_cast<char*>(length), 4)) return std::nullopt;
  std::uint32_t n = length[0] | (length[1] << 8) | (length[2] << 16) | (static_cast<std::uint32_t>(length[3]) << 24);
  if (n == 0 || n > broker::kMaxMessage) return std::nullopt;
  std::string body(n, '\0');
  if (!readAll(fd, body.data(), n)) return std::nullopt;
  return body;
}

// A new folder of this user only, in the user's runtime folder, or in the temporary folder when
// a socket path there would be too long; empty when none can be made.
std::string makeSocketFolder() {
  constexpr std::size_t kRoomForSocketName = 8;
  for (const char* base : {g_get_user_runtime_dir(), g_get_tmp_dir()}) {
    std::string pattern = std::string(base) + "/veyra-broker-XXXXXX";
    if (pattern.size() + kRoomForSocketName >= sizeof(sockaddr_un::sun_path)) continue;
    if (::mkdtemp(pattern.data())) return pattern;
  }
  return {};
}

}  // namespace

RequestBroker::RequestBroker(const GtkUrlLoading& loading) : loading_(loading) {
  folder_ = makeSocketFolder();
  if (folder_.empty()) return;
  std::string path = folder_ + "/broker";
  sockaddr_un address;
  socklen_t size = 0;
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || !broker::socketAddress(path, address, size) ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 16) != 0) {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    ::unlink(path.c_str());
    ::rmdir(folder_.c_str());
    folder_.clear();
    return;
  }
  path_ = path;
  acceptor_ = std::thread([this] { acceptLoop(); });
}

RequestBroker::~RequestBroker() {
  stopping_ = true;
  if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : threads_) t.join();
  if (listener_ >= 0) ::close(listener_);
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

void RequestBroker::acceptLoop() {
  while (!stopping_) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    connections_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

void RequestBroker::serve(int fd) {
  while (auto body = readMessage(fd)) {
    if (!answer(fd, *body)) break;
  }
  // Forgotten before it is closed, so that the number, once reused, is never shut down here.
  {
    std::lock_guard lock(mutex_);
    connections_.erase(std::remove(connections_.begin(), connections_.end(), fd), connections_.end());
  }
  ::close(fd);
}

bool RequestBroker::answer(int fd, const std::string& body) {
  broker::Reader reader(body);
  auto type = reader.type();
  if (type == broker::kHello) {
    ++hellos_;
    return true;
  }
  if (type != broker::kRequest) return false;
  auto message = broker::decodeRequest(reader);
  if (!message) return false;
  char verdict = broker::kPass;
  if (auto url = Url::parse(message->uri)) {
    platform::UrlRequest request;
    request.url = *url;
    request.identifier = message->id;
    for (auto& [name, value] : message->headers) request.headers[name] = std::move(value);
    if (!request.header("User-Agent")) {
      std::lock_guard lock(mutex_);
      if (auto it = userAgents_.find(message->pageId); it != userAgents_.end()) request.headers["User-Agent"] = it->second;
    }
    if (auto handler = loading_.claimer(request)) {
      verdict = broker::kClaimed;
      std::lock_guard lock(mutex_);
      // A page that goes away before its claimed request is sent leaves it here; the oldest
      // go first once there are many.
      if (claimed_.size() >= kMaxClaimedWaiting) claimed_.erase(claimed_.begin());
      claimed_[message->id] = ClaimedRequest{std::move(request), std::move(handler)};
    }
  }
  return broker::sendAll(fd, &verdict, 1);
}

void RequestBroker::setUserAgentOfPage(std::uint64_t pageId, const std::string& userAgent) {
  std::lock_guard lock(mutex_);
  userAgents_[pageId] = userAgent;
}

std::optional<ClaimedRequest> RequestBroker::takeClaimed(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = claimed_.find(id);
  if (it == claimed_.end()) return std::nullopt;
  ClaimedRequest claimed = std::move(it->second);
  claimed_.erase(it);
  return claimed;
}

}  // namespace vyr::gtk
