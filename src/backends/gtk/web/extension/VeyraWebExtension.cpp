// The web-process extension: WebKit loads it into every web process of the host. It hands
// each request a page is about to send to the UI process's request broker and waits for the
// verdict; a request the host answers itself is sent to the host's scheme instead, where the
// UI process replies with the host's own response. The decision is the host's alone: a
// request without a verdict (the broker too slow, gone, or the URL too long to ask about) is
// refused, never let through.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/web/BrokerProtocol.h"

namespace {

namespace broker = vyr::gtk::broker;
using vyr::gtk::Ref;

// A verdict that does not come in this time refuses the request.
constexpr int kVerdictTimeoutMs = 5000;

int gSocket = -1;
std::string gBrokerPath;
std::string gSecret;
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

void disconnect() {
  if (gSocket >= 0) ::close(gSocket);
  gSocket = -1;
}

bool connectToBroker() {
  disconnect();
  if (gBrokerPath.empty()) return false;
  sockaddr_un address;
  socklen_t size = 0;
  if (!broker::socketAddress(gBrokerPath, address, size)) return false;
  gSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (gSocket < 0) return false;
  if (::connect(gSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      !sendAll(broker::Writer(broker::kHello).u64(static_cast<std::uint64_t>(::getpid())).text(gSecret).finish())) {
    disconnect();
    return false;
  }
  return true;
}

// A line for the host's log, sent when the broker can be reached, and this process's own
// standard error in any case.
void report(const std::string& line) {
  g_warning("veyra: %s", line.c_str());
  if (gSocket >= 0 || connectToBroker()) sendAll(broker::Writer(broker::kLogLine).text(line).finish());
}

constexpr int kBrokerGone = -1;
constexpr int kNoVerdictInTime = -2;

// The verdict byte, kBrokerGone or kNoVerdictInTime. A connection without a verdict is given
// up, so that a late verdict is never taken for the next request's.
int askOnce(const std::string& request) {
  if (gSocket < 0 && !connectToBroker()) return kBrokerGone;
  if (!sendAll(request)) {
    disconnect();
    return kBrokerGone;
  }
  pollfd p{gSocket, POLLIN, 0};
  for (;;) {
    int ready = ::poll(&p, 1, kVerdictTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      disconnect();
      return kNoVerdictInTime;
    }
    char verdict = 0;
    ssize_t got = ready > 0 ? ::read(gSocket, &verdict, 1) : -1;
    if (got < 0 && errno == EINTR) continue;
    if (got == 1) return static_cast<unsigned char>(verdict);
    disconnect();
    return kBrokerGone;
  }
}

// The verdict, or why there is none. A connection that the broker closed since the last
// request is replaced by a new one first.
int verdictFor(const broker::RequestMessage& message) {
  std::string request = broker::encodeRequest(message);
  int verdict = askOnce(request);
  if (verdict == kBrokerGone) verdict = askOnce(request);
  return verdict;
}

gboolean onSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri || g_str_has_prefix(uri, broker::kClaimedScheme) || g_str_has_prefix(uri, broker::kDecideScheme)) return FALSE;
  std::size_t length = std::strlen(uri);
  if (length > broker::kMaxUri) {
    report("ERROR request refused, its URL is too long to check: " + std::to_string(length) + " bytes");
    webkit_uri_request_set_uri(request, broker::kRefusedUri);
    return FALSE;
  }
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
  if (verdict == broker::kPass) return FALSE;
  if (verdict == broker::kClaimed) {
    std::string claimed = std::string(broker::kClaimedScheme) + ":" + std::to_string(message.id);
    webkit_uri_request_set_uri(request, claimed.c_str());
    return FALSE;
  }
  // The broker logs its own refusals; these it cannot know of.
  if (verdict == kNoVerdictInTime || verdict == kBrokerGone)
    report(std::string("ERROR request refused, ") +
           (verdict == kNoVerdictInTime ? "the host gave no verdict in time" : "the host's request broker cannot be reached") +
           ": url='" + message.uri.substr(0, 1024) + "'");
  webkit_uri_request_set_uri(request, broker::kRefusedUri);
  return FALSE;
}

// The engine asks no one before a WebSocket handshake, so the page's WebSocket constructor is
// wrapped in every frame before the frame's scripts run: a connection the host refuses throws
// a SecurityError, as one to a blocked port does. What is checked is what is opened: the URL
// is read once, with the functions as they were before the page could replace them. (The
// engine's content rules stop the handshakes that this wrapper does not see, those of
// workers among them.)
constexpr const char* kSocketGuard = R"JS((function (check) {
  var Native = window.WebSocket;
  if (typeof Native !== 'function') return;
  var NativeURL = URL, apply = Reflect.apply, defineProperty = Object.defineProperty;
  var href = Object.getOwnPropertyDescriptor(URL.prototype, 'href').get;
  var baseURI = Object.getOwnPropertyDescriptor(Node.prototype, 'baseURI').get;
  var guarded = function WebSocket(url, protocols) {
    if (!new.target) throw new TypeError("Constructor WebSocket requires 'new'");
    var absolute = apply(href, new NativeURL(url, apply(baseURI, document, [])), []);
    if (!check(absolute)) throw new DOMException('The host refused the connection to ' + absolute, 'SecurityError');
    return arguments.length > 1 ? new Native(absolute, protocols) : new Native(absolute);
  };
  guarded.prototype = Native.prototype;
  ['CONNECTING', 'OPEN', 'CLOSING', 'CLOSED'].forEach(function (name) { guarded[name] = Native[name]; });
  defineProperty(Native.prototype, 'constructor', { value: guarded, writable: true, configurable: true });
  defineProperty(window, 'WebSocket', { value: guarded, writable: true, configurable: true });
}))JS";

// The verdict on a WebSocket's URL, which carries no headers; logged when there is none.
int socketVerdict(std::uint64_t pageId, std::string url) {
  broker::RequestMessage message;
  message.id = gProcessPart | ++gCounter;
  message.pageId = pageId;
  message.uri = std::move(url);
  int verdict = verdictFor(message);
  if (verdict == kNoVerdictInTime || verdict == kBrokerGone)
    report(std::string("ERROR WebSocket refused, the host gave no verdict: url='") + message.uri.substr(0, 1024) + "'");
  return verdict;
}

gboolean socketIsAllowed(const char* url, gpointer pageId) {
  if (!url || std::strlen(url) > broker::kMaxUri) return FALSE;
  return socketVerdict(GPOINTER_TO_SIZE(pageId), url) == broker::kPass;
}

void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  auto context = Ref<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  auto check = Ref<JSCValue>::adopt(jsc_value_new_function(context.get(), nullptr, G_CALLBACK(socketIsAllowed),
                                                           GSIZE_TO_POINTER(webkit_web_page_get_id(page)), nullptr,
                                                           G_TYPE_BOOLEAN, 1, G_TYPE_STRING));
  auto guard = Ref<JSCValue>::adopt(jsc_context_evaluate(context.get(), kSocketGuard, -1));
  // The guard's own value is of no use: it goes at once.
  if (jsc_value_is_function(guard.get())) Ref<JSCValue>::adopt(jsc_value_function_call(guard.get(), JSC_TYPE_VALUE, check.get(), G_TYPE_NONE));
}

// The engine's content rules stop the handshakes of workers silently, but for a line in the
// page's console; the host hears of each as of any refusal. Asked about the URL, the broker
// logs its refusal; a URL the host would allow but the rules cannot single out is told here.
constexpr const char* kBlockedByRules = "Content blocker prevented ";
constexpr const char* kBlockedUrlAfter = " from loading a resource from ";

void onConsoleMessage(WebKitWebPage* page, WebKitConsoleMessage* consoleMessage, gpointer) {
  const char* text = webkit_console_message_get_text(consoleMessage);
  if (!text || webkit_console_message_get_source(consoleMessage) == WEBKIT_CONSOLE_MESSAGE_SOURCE_CONSOLE_API ||
      !g_str_has_prefix(text, kBlockedByRules))
    return;
  const char* after = std::strstr(text, kBlockedUrlAfter);
  if (!after) return;
  std::string url = after + std::strlen(kBlockedUrlAfter);
  if (!g_str_has_prefix(url.c_str(), "ws://") && !g_str_has_prefix(url.c_str(), "wss://")) return;
  if (url.size() <= broker::kMaxUri && socketVerdict(webkit_web_page_get_id(page), url) == broker::kPass)
    report("ERROR WebSocket refused, the engine's rules cannot tell that the host allows it: url='" + url.substr(0, 1024) + "'");
}

void onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), nullptr);
  g_signal_connect(page, "console-message-sent", G_CALLBACK(onConsoleMessage), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* userData) {
  GVariant* data = const_cast<GVariant*>(userData);
  guint64 processNumber = 0;
  if (data && g_variant_is_of_type(data, G_VARIANT_TYPE("(sstas)"))) {
    const char* path = nullptr;
    const char* secret = nullptr;
    GVariantIter* paths = nullptr;
    g_variant_get(data, "(&s&stas)", &path, &secret, &processNumber, &paths);
    gBrokerPath = path;
    gSecret = secret;
    const char* headerPath;
    while (g_variant_iter_next(paths, "&s", &headerPath)) gHeaderPaths.emplace_back(headerPath);
    g_variant_iter_free(paths);
  }
  // Request ids are unique across the host's web processes: the host's number for this process
  // in the upper half (in the engine's sandbox every web process may have the same process id).
  gProcessPart = static_cast<std::uint64_t>(processNumber) << 32;
  // Without the broker every request of this process is refused; the host reports at its first
  // page that no extension answered.
  if (!connectToBroker()) g_warning("veyra: cannot reach the host's request broker; the requests of this web process are refused");
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowObjectCleared), nullptr);
}
