// The web-process extension: WebKit loads it into every web process of the host. It hands
// each request a page is about to send to the UI process's request broker and waits for the
// verdict; a request the host answers itself is sent to the host's scheme instead, where the
// UI process replies with the host's own response. The decision is the host's alone.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "backends/gtk/web/BrokerProtocol.h"

namespace {

namespace broker = vyr::gtk::broker;

// A verdict that does not come in this time lets the request go on as the engine would.
constexpr int kVerdictTimeoutMs = 5000;

int gSocket = -1;
std::uint64_t gProcessPart = 0;
std::uint64_t gCounter = 0;
// URL paths whose requests carry headers the host decides on; this process cannot read them.
std::vector<std::string> gHeaderPaths;

bool hasHeaderPath(const char* uri) {
  if (gHeaderPaths.empty()) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  if (!parsed) return false;
  std::string path = g_uri_get_path(parsed);
  g_uri_unref(parsed);
  for (const auto& p : gHeaderPaths)
    if (path == p) return true;
  return false;
}

bool sendAll(const std::string& bytes) { return broker::sendAll(gSocket, bytes.data(), bytes.size()); }

void giveUp() {
  if (gSocket >= 0) ::close(gSocket);
  gSocket = -1;
  g_warning("veyra: the host's request broker does not answer; requests are no longer checked");
}

// 'C' or 'P'; none when the broker is gone.
int verdictFor(const broker::RequestMessage& message) {
  if (!sendAll(broker::encodeRequest(message))) return -1;
  pollfd p{gSocket, POLLIN, 0};
  for (;;) {
    int ready = ::poll(&p, 1, kVerdictTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    char verdict = 0;
    ssize_t got = ::read(gSocket, &verdict, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? verdict : -1;
  }
}

gboolean onSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  if (gSocket < 0) return FALSE;
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri || g_str_has_prefix(uri, broker::kClaimedScheme) || g_str_has_prefix(uri, broker::kDecideScheme)) return FALSE;
  if (hasHeaderPath(uri)) {
    char* escaped = g_uri_escape_string(uri, nullptr, FALSE);
    std::string decide = std::string(broker::kDecideScheme) + ":" + escaped;
    g_free(escaped);
    webkit_uri_request_set_uri(request, decide.c_str());
    return FALSE;
  }
  broker::RequestMessage message;
  message.id = gProcessPart | ++gCounter;
  message.pageId = webkit_web_page_get_id(page);
  message.uri = uri;
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
    SoupMessageHeadersIter it;
    const char* name;
    const char* value;
    soup_message_headers_iter_init(&it, headers);
    while (soup_message_headers_iter_next(&it, &name, &value)) message.headers.emplace_back(name, value);
  }
  int verdict = verdictFor(message);
  if (verdict < 0) {
    giveUp();
    return FALSE;
  }
  if (verdict == broker::kClaimed) {
    std::string claimed = std::string(broker::kClaimedScheme) + ":" + std::to_string(message.id);
    webkit_uri_request_set_uri(request, claimed.c_str());
  }
  return FALSE;
}

void onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), nullptr);
}

bool connectTo(const char* path) {
  sockaddr_un address;
  socklen_t size = 0;
  if (!broker::socketAddress(path, address, size)) return false;
  gSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (gSocket < 0) return false;
  if (::connect(gSocket, reinterpret_cast<sockaddr*>(&address), size) != 0) return false;
  return sendAll(broker::Writer(broker::kHello).u64(static_cast<std::uint64_t>(::getpid())).finish());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* userData) {
  const char* path = nullptr;
  guint64 processNumber = 0;
  GVariant* data = const_cast<GVariant*>(userData);
  if (data && g_variant_is_of_type(data, G_VARIANT_TYPE("(stas)"))) {
    GVariantIter* paths = nullptr;
    g_variant_get(data, "(&stas)", &path, &processNumber, &paths);
    const char* headerPath;
    while (g_variant_iter_next(paths, "&s", &headerPath)) gHeaderPaths.emplace_back(headerPath);
    g_variant_iter_free(paths);
  }
  if (!path || !*path || !connectTo(path)) {
    if (gSocket >= 0) ::close(gSocket);
    gSocket = -1;
    g_warning("veyra: cannot reach the host's request broker; requests of this web process are not checked");
    return;
  }
  // Request ids are unique across the host's web processes: the host's number for this process
  // in the upper half (in the engine's sandbox every web process may have the same process id).
  gProcessPart = static_cast<std::uint64_t>(processNumber) << 32;
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
}
