// The bytes a web process sends to the request broker, read as the broker reads them: framed
// messages (a 32-bit length, then the body) within the message cap, each decoded by its type;
// every request's URL text is read as the broker reads it and decided by a whitelist. Checks
// what must hold whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/gtk/web/BrokerProtocol.h"
#include "backends/gtk/web/EngineUrl.h"
#include "base/Url.h"
#include "host/VYRWhitelist.h"

namespace broker = vyr::gtk::broker;

namespace {

constexpr std::size_t kMaxMessages = 64;  // keeps one input's work bounded

void check(bool condition) {
  if (!condition) std::abort();
}

const vyr::VYRWhitelist& whitelist() {
  static const vyr::VYRWhitelist w({"file:///*", "content:///*", "data:///*", "http://127.0.0.1/*", "*.example.com/app/*",
                                    "wss://socket.example.org"});
  return w;
}

void checkUri(const std::string& uri) {
  auto url = vyr::gtk::readEngineUrl(uri);
  if (auto strict = vyr::Url::parse(uri); strict && !strict->scheme().empty()) {
    // A URL the strict reader accepts needs no escape: it is decided as it is.
    check(url && url->absoluteString() == uri);
  }
  if (!url) return;
  check(!url->scheme().empty());
  // The escaped text is a URL of its own, which reads back unchanged and is decided the same.
  auto again = vyr::gtk::readEngineUrl(url->absoluteString());
  check(again && again->absoluteString() == url->absoluteString());
  bool allowed = whitelist().URLIsAllowed(*url, false);
  check(whitelist().URLIsAllowed(*again, false) == allowed);
}

void checkRequest(std::string_view body) {
  broker::Reader reader(body);
  reader.type();
  auto message = broker::decodeRequest(reader);
  if (!message) return;
  // What decodes is what the extension would have encoded.
  std::string framed = broker::encodeRequest(*message);
  check(framed.size() == body.size() + 4 && std::string_view(framed).substr(4) == body);
  checkUri(message->uri);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t messages = 0; messages < kMaxMessages && input.size() >= 4; ++messages) {
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(input[i])) << (8 * i);
    input.remove_prefix(4);
    // The broker hangs up on an empty or over-long message, and on one cut short.
    if (n == 0 || n > broker::kMaxMessage || n > input.size()) break;
    std::string_view body = input.substr(0, n);
    input.remove_prefix(n);
    broker::Reader reader(body);
    auto type = reader.type();
    if (type == broker::kRequest) {
      checkRequest(body);
    } else if (type == broker::kHello) {
      auto pid = reader.u64();
      auto secret = reader.text();
      if (pid && secret && reader.atEnd())
        check(broker::Writer(broker::kHello).u64(*pid).text(*secret).finish().substr(4) == body);
    } else if (type == broker::kLogLine) {
      auto line = reader.text();
      if (line && reader.atEnd()) check(line->size() == body.size() - 5);
    }
  }
  // The text alone, as the URL of one request.
  checkUri(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
