#pragma once
// What the web-process extension and the UI process's request broker say to each other over
// their socket. Each message is a 32-bit length and that many bytes; numbers are
// little-endian, texts a 32-bit length and their bytes. Plain C++ on both sides: the module in
// the web process links nothing of the host.
//
//   extension → broker  'H' u64 process id, text secret              (hello, first on a connection)
//                       'R' u64 request id, u64 page id, text uri,
//                           u32 header count, {text name, text value}...
//                       'L' text                                      (a line for the host's log)
//   broker → extension  one byte per 'R': 'C' the host answers it, 'P' the engine loads it,
//                       'X' refused: the host cannot read its URL
// The broker hangs up on a connection whose first message is not a hello with the secret it
// handed to the web processes at their start.
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vyr::gtk::broker {

inline constexpr char kHello = 'H';
inline constexpr char kRequest = 'R';
inline constexpr char kLogLine = 'L';
inline constexpr char kClaimed = 'C';
inline constexpr char kPass = 'P';
inline constexpr char kRefused = 'X';
// Where a claimed request goes instead: the host's scheme, naming the request by its id.
inline constexpr const char* kClaimedScheme = "veyra-claimed";
// Requests whose headers the host reads (the page's own headers are not visible to the
// extension) go to this scheme with their URL escaped after the colon, and are decided there.
inline constexpr const char* kDecideScheme = "veyra-request";
// What a refused request is sent to instead: a claimed request that does not exist, so the
// page sees it fail and nothing reaches the network.
inline constexpr const char* kRefusedUri = "veyra-claimed:0";
// Longer URLs are refused by the extension before they are sent: no page needs one.
inline constexpr std::uint32_t kMaxUri = 4u << 20;
// Longer messages are refused: a request description is its URL and the engine's headers.
inline constexpr std::uint32_t kMaxMessage = kMaxUri + (1u << 20);

struct RequestMessage {
  std::uint64_t id = 0;
  std::uint64_t pageId = 0;
  std::string uri;
  std::vector<std::pair<std::string, std::string>> headers;
};

class Writer {
 public:
  explicit Writer(char type) { bytes_.append(4, '\0'); bytes_ += type; }
  Writer& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Writer& u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Writer& text(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes_.append(s);
    return *this;
  }
  // The framed message: the length of what follows it, then the message.
  std::string finish() {
    std::uint32_t n = static_cast<std::uint32_t>(bytes_.size() - 4);
    for (int i = 0; i < 4; ++i) bytes_[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
};

// Reads one message body (after its length); every read fails past the end.
class Reader {
 public:
  explicit Reader(std::string_view body) : body_(body) {}
  std::optional<char> type() { return pos_ < body_.size() ? std::optional<char>(body_[pos_++]) : std::nullopt; }
  std::optional<std::uint32_t> u32() {
    if (body_.size() - pos_ < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(body_[pos_++])) << (8 * i);
    return v;
  }
  std::optional<std::uint64_t> u64() {
    if (body_.size() - pos_ < 8) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(body_[pos_++])) << (8 * i);
    return v;
  }
  std::optional<std::string> text() {
    auto n = u32();
    if (!n || body_.size() - pos_ < *n) return std::nullopt;
    std::string s(body_.substr(pos_, *n));
    pos_ += *n;
    return s;
  }
  bool atEnd() const { return pos_ == body_.size(); }

 private:
  std::string_view body_;
  std::size_t pos_ = 0;
};

inline std::string encodeRequest(const RequestMessage& m) {
  Writer w(kRequest);
  w.u64(m.id).u64(m.pageId).text(m.uri).u32(static_cast<std::uint32_t>(m.headers.size()));
  for (const auto& [name, value] : m.headers) w.text(name).text(value);
  return w.finish();
}

// The request of an 'R' body whose type byte was read already; none when it is malformed.
inline std::optional<RequestMessage> decodeRequest(Reader& r) {
  RequestMessage m;
  auto id = r.u64(), page = r.u64();
  auto uri = r.text();
  auto count = r.u32();
  if (!id || !page || !uri || !count) return std::nullopt;
  m.id = *id;
  m.pageId = *page;
  m.uri = std::move(*uri);
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto name = r.text(), value = r.text();
    if (!name || !value) return std::nullopt;
    m.headers.emplace_back(std::move(*name), std::move(*value));
  }
  if (!r.atEnd()) return std::nullopt;
  return m;
}

// The address of the broker's socket file; false when the path does not fit in one. A file in
// a folder of the host's own, not an abstract name: the engine's sandbox gives the web process
// a network namespace of its own, where abstract names of the host are not seen, and the
// folder is what the sandbox lets the web process reach.
inline bool socketAddress(std::string_view path, sockaddr_un& address, socklen_t& size) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

// Sends all the bytes on the socket, retrying after signals; false when the peer is gone.
inline bool sendAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t put = ::send(fd, data, n, MSG_NOSIGNAL);
    if (put <= 0) {
      if (put < 0 && errno == EINTR) continue;
      return false;
    }
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace vyr::gtk::broker
