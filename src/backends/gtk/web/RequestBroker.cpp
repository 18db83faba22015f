/*
 * Listens on a Unix socket, checks who connects and answers requests with one verdict byte. One
 * thread accepts; a connection that passes the user check gets a thread of its own, which reads a
 * hello and then one length-prefixed message after another. While these threads run, mutex_ guards
 * the connection, thread, claim and user-agent maps they share, and it is released while a handler
 * is being asked. A claimed request stays in claimed_ until takeClaimed moves it out. Teardown
 * wakes blocked threads by shutting their sockets down, joins them, and then removes the socket
 * and its folder.
 */
#include "backends/gtk/web/RequestBroker.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "backends/gtk/web/EngineUrl.h"
#include "backends/gtk/web/GtkUrlLoading.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

// Checked before an insertion, so claimed_ holds at most this many; the entry with the lowest id
// makes way.
constexpr std::size_t kMaxClaimedWaiting = 4096;
// A hello names a number and a secret: anything longer is no hello.
constexpr std::uint32_t kMaxHello = 4096;
// Log lines name a URL or a web process's line up to this length.
constexpr std::size_t kLoggedTextLimit = 1024;

using Clock = std::chrono::steady_clock;

// Waits until the connection has bytes; false when the deadline passes first (none: no limit).
bool readable(int fd, std::optional<Clock::time_point> deadline) {
  // Without a deadline the caller's blocking read does the waiting.
  if (!deadline) return true;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A round waits at most a minute, which keeps the cast to int in range. The loop then works
    // out the remaining time afresh, so neither long deadlines nor signals shift the end.
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000 * 60)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// False on end of stream, error or deadline, when `out` may already be partly filled.
bool readAll(int fd, char* out, std::size_t n, std::optional<Clock::time_point> deadline) {
  while (n > 0) {
    if (!readable(fd, deadline)) return false;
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

// One message body of at most `cap` bytes, whole by the deadline; the memory for it grows with
// the bytes that came, not with the length that the message announced.
std::optional<std::string> readMessage(int fd, std::uint32_t cap, std::optional<Clock::time_point> deadline = std::nullopt) {
  unsigned char length[4];
  if (!readAll(fd, reinterpret_cast<char*>(length), 4, deadline)) return std::nullopt;
  // The length is little-endian: bytes 00 00 50 00 give 0x500000, or 5242880. The top byte is
  // widened first, because shifting an int of 128 or more by 24 would overflow it.
  std::uint32_t n = length[0] | (length[1] << 8) | (length[2] << 16) | (static_cast<std::uint32_t>(length[3]) << 24);
  if (n == 0 || n > cap) return std::nullopt;
  std::string body;
  char chunk[64 * 1024];
  while (body.size() < n) {
    if (!readable(fd, deadline)) return std::nullopt;
    // Asking for no more than the rest of this body leaves the next message in the socket. A body
    // of 200000 bytes takes at least four reads: three of 65536 and one of 3392.
    ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, n - body.size()));
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return std::nullopt;
    }
    body.append(chunk, static_cast<std::size_t>(got));
  }
  return body;
}

// Gives 64 hex digits for 32 random bytes, or an empty text on failure, upon which the constructor
// opens no socket.
std::string randomSecret() {
  unsigned char bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    filled += static_cast<std::size_t>(got);
  }
  static constexpr const char* kHex = "0123456789abcdef";
  std::string secret;
  for (unsigned char b : bytes) {
    secret += kHex[b >> 4];
    secret += kHex[b & 15];
  }
  return secret;
}

// Compares without stopping at the first difference, so the time says nothing of the secret.
bool sameSecret(const std::string& a, const std::string& b) {
  // Two empty texts do not match, so a missing secret cannot be met by an empty one.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// The kernel supplies these credentials, so they do not depend on anything the peer writes.
std::optional<ucred> peerOf(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
  return peer;
}

bool peerIsThisUser(int fd) {
  auto peer = peerOf(fd);
  return peer && peer->uid == ::geteuid();
}

std::string shortened(std::string_view text) {
  if (text.size() <= kLoggedTextLimit) return std::string(text);
  return std::string(text.substr(0, kLoggedTextLimit)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// A new folder of this user only, in the user's runtime folder, or in the temporary folder when
// a socket path there would be too long; empty when none can be made.
std::string makeSocketFolder() {
  // "/broker" takes seven bytes and the closing NUL one.
  constexpr std::size_t kRoomForSocketName = 8;
  for (const char* base : {g_get_user_runtime_dir(), g_get_tmp_dir()}) {
    std::string pattern = std::string(base) + "/veyra-broker-XXXXXX";
    if (pattern.size() + kRoomForSocketName >= sizeof(sockaddr_un::sun_path)) continue;
    // mkdtemp replaces the X's in place, so the pattern now holds the real folder name; it creates
    // the folder with mode 0700.
    if (::mkdtemp(pattern.data())) return pattern;
  }
  return {};
}

}  // namespace

RequestBroker::RequestBroker(const GtkUrlLoading& loading, std::function<void(pid_t)> onWebProcess,
                             std::chrono::milliseconds helloLimit)
    : loading_(loading), onWebProcess_(std::move(onWebProcess)), secret_(randomSecret()), helloLimit_(helloLimit) {
  if (secret_.empty()) return;
  folder_ = makeSocketFolder();
  if (folder_.empty()) return;
  std::string path = folder_ + "/broker";
  sockaddr_un address;
  socklen_t size = 0;
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || !broker::socketAddress(path, address, size) ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 16) != 0) {
    if (listener_ >= 0) ::close(listener_);
    // Resetting the listener and the folder keeps the destructor from closing or removing them a
    // second time.
    listener_ = -1;
    ::unlink(path.c_str());
    ::rmdir(folder_.c_str());
    folder_.clear();
    return;
  }
  path_ = path;
  // Started last, because the loop and the threads it starts use the listener, the secret and the
  // limit set above.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

RequestBroker::~RequestBroker() {
  stopping_ = true;
  // Wakes a blocked accept4. The descriptor is closed only after the join, so its number cannot be
  // reused while the acceptor still uses it.
  if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  {
    // With the acceptor gone no connection can be added. The lock must be released before the
    // joins below, since serve takes it on its way out.
    std::lock_guard lock(mutex_);
    for (const auto& [serial, connection] : connections_) ::shutdown(connection.fd, SHUT_RDWR);
  }
  for (auto& [serial, t] : threads_) t.join();
  if (listener_ >= 0) ::close(listener_);
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

void RequestBroker::acceptLoop() {
  std::uint64_t serial = 0;
  while (!stopping_) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // Taken before the housekeeping below, so time spent there counts towards the hello limit.
    auto accepted = Clock::now();
    joinFinished();
    if (!peerIsThisUser(fd)) {
      ::close(fd);
      continue;
    }
    // Held until the thread is in threads_: a connection that ends at once cannot report its
    // serial before joinFinished can find it.
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    dropOldestAwaitingHello();
    ++serial;
    connections_[serial] = Connection{fd, false};
    threads_.emplace(serial, std::thread([this, fd, serial, accepted] { serve(fd, serial, accepted); }));
  }
}

void RequestBroker::joinFinished() {
  std::vector<std::thread> done;
  {
    std::lock_guard lock(mutex_);
    for (auto serial : finished_) {
      auto it = threads_.find(serial);
      if (it == threads_.end()) continue;
      done.push_back(std::move(it->second));
      threads_.erase(it);
    }
    finished_.clear();
  }
  // Joined outside the lock, so the wait holds up no other connection.
  for (auto& t : done) t.join();
}

// Serials rise and the map is sorted by them, so the first match is the oldest. With eight
// waiting, that one is shut down and the newcomer becomes the eighth.
void RequestBroker::dropOldestAwaitingHello() {
  std::size_t awaiting = 0;
  Connection* oldest = nullptr;
  for (auto& [serial, connection] : connections_) {
    if (connection.greeted || connection.dropped) continue;
    ++awaiting;
    if (!oldest) oldest = &connection;
  }
  if (awaiting < kMaxAwaitingHello || !oldest) return;
  // Its thread sees the end of the connection and closes it.
  ::shutdown(oldest->fd, SHUT_RDWR);
  // Keeps the entry from being counted or picked again before its thread erases it.
  oldest->dropped = true;
}

// Counting and marking share one lock: with 31 places taken, two simultaneous hellos cannot both
// get the last.
bool RequestBroker::greet(std::uint64_t serial) {
  std::lock_guard lock(mutex_);
  auto served = std::count_if(connections_.begin(), connections_.end(), [](const auto& entry) { return entry.second.greeted; });
  if (static_cast<std::size_t>(served) >= kMaxConnections) return false;
  connections_[serial].greeted = true;
  return true;
}

void RequestBroker::serve(int fd, std::uint64_t serial, Clock::time_point accepted) {
  if (helloIsValid(fd, accepted + helloLimit_) && greet(serial)) {
    ++hellos_;
    if (auto peer = peerOf(fd); peer && onWebProcess_) onWebProcess_(peer->pid);
    // No deadline here: a greeted web process may stay silent between requests.
    while (auto body = readMessage(fd, broker::kMaxMessage)) {
      if (!answer(fd, *body)) break;
    }
  }
  // Forgotten before it is closed, so that the number, once reused, is never shut down here.
  std::lock_guard lock(mutex_);
  connections_.erase(serial);
  ::close(fd);
  finished_.push_back(serial);
}

// The process id must be present but its value is not used; bytes after the secret make the hello
// invalid.
bool RequestBroker::helloIsValid(int fd, Clock::time_point deadline) {
  auto body = readMessage(fd, kMaxHello, deadline);
  if (!body) return false;
  broker::Reader reader(*body);
  auto type = reader.type();
  auto pid = reader.u64();
  auto secret = reader.text();
  return type == broker::kHello && pid && secret && reader.atEnd() && sameSecret(*secret, secret_);
}

// False ends the connection. A log line gets no reply, so the sender must not wait for one.
bool RequestBroker::answer(int fd, const std::string& body) {
  broker::Reader reader(body);
  auto type = reader.type();
  if (type == broker::kLogLine) {
    auto line = reader.text();
    if (!line || !reader.atEnd()) return false;
    logLine("%@", {shortened(*line)});
    return true;
  }
  if (type != broker::kRequest) return false;
  auto message = broker::decodeRequest(reader);
  if (!message) return false;
  char verdict = verdictOn(std::move(*message));
  return broker::sendAll(fd, &verdict, 1);
}

char RequestBroker::verdictOn(broker::RequestMessage message) {
  // A request the host cannot read could be anything: it is refused, never passed unchecked.
  auto url = message.uri.size() <= broker::kMaxUri ? readEngineUrl(message.uri) : std::nullopt;
  if (!url) {
    logLine("ERROR request refused, its URL cannot be read: url='%@'", {shortened(message.uri)});
    return broker::kRefused;
  }
  platform::UrlRequest request;
  request.url = std::move(*url);
  request.identifier = message.id;
  for (auto& [name, value] : message.headers) request.headers[name] = std::move(value);
  if (!request.header("User-Agent")) {
    std::lock_guard lock(mutex_);
    if (auto it = userAgents_.find(message.pageId); it != userAgents_.end()) request.headers["User-Agent"] = it->second;
  }
  // Asked without mutex_, so a slow handler does not block other connections.
  auto handler = loading_.claimer(request);
  if (!handler) return broker::kPass;
  std::lock_guard lock(mutex_);
  // A page that goes away before its claimed request is sent leaves it here; the oldest go
  // first once there are many.
  if (claimed_.size() >= kMaxClaimedWaiting) claimed_.erase(claimed_.begin());
  // Stored before answer sends the verdict, so the claim is already there when the extension
  // learns of it. A repeated id replaces the earlier claim.
  claimed_[message.id] = ClaimedRequest{std::move(request), std::move(handler)};
  return broker::kClaimed;
}

// A later call replaces the page's earlier agent for requests decided from then on.
void RequestBroker::setUserAgentOfPage(std::uint64_t pageId, const std::string& userAgent) {
  std::lock_guard lock(mutex_);
  userAgents_[pageId] = userAgent;
}

// Found, moved out and erased under one lock, so a claim goes to a single caller; an unknown or
// already taken id gives nullopt.
std::optional<ClaimedRequest> RequestBroker::takeClaimed(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = claimed_.find(id);
  if (it == claimed_.end()) return std::nullopt;
  ClaimedRequest claimed = std::move(it->second);
  claimed_.erase(it);
  return claimed;
}

}  // namespace vyr::gtk
