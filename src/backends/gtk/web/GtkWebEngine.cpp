#include "backends/gtk/web/GtkWebEngine.h"

#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/web/BrokerProtocol.h"
#include "backends/gtk/web/EngineUrl.h"
#include "backends/gtk/web/GtkUrlLoading.h"
#include "platform/Fatal.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

constexpr const char* kModuleName = "libveyrawebextension.so";

// The module's folder: named by VYR_WEB_EXTENSION_DIR, or lib/veyra beside the program's bin
// folder, as the build and an installation both lay it out; so an installed copy never reaches
// into the build.
std::string findExtensionDirectory() {
  namespace fs = std::filesystem;
  if (const char* dir = std::getenv("VYR_WEB_EXTENSION_DIR"); dir && *dir) return dir;
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (exe.parent_path().parent_path() / "lib" / "veyra").string();
}

// The answer to one claimed request, given by the host's handler from any thread and handed
// to WebKit on the main thread.
class SchemeClient : public platform::UrlProtocolClient, public std::enable_shared_from_this<SchemeClient> {
 public:
  explicit SchemeClient(WebKitURISchemeRequest* request) : request_(Ref<WebKitURISchemeRequest>::share(request)) {}

  void didReceiveResponse(const platform::HttpResponse& response, int) override {
    std::lock_guard lock(mutex_);
    response_ = response;
  }
  void didLoadData(const Bytes& data) override {
    std::lock_guard lock(mutex_);
    body_.insert(body_.end(), data.begin(), data.end());
  }
  void didFinishLoading() override {
    using Held = Boxed<std::shared_ptr<SchemeClient>>;
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          Held::of(data)->finish();
          return G_SOURCE_REMOVE;
        },
        Held::make(shared_from_this()), &Held::free);
  }

 private:
  void finish() {
    std::lock_guard lock(mutex_);
    GBytes* bytes = g_bytes_new(body_.data(), body_.size());
    auto stream = Ref<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);  // the stream keeps them
    auto answer = Ref<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body_.size())));
    WebKitURISchemeResponse* response = answer.get();
    int status = response_ ? response_->statusCode : 200;
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    std::string contentType = "text/plain";
    if (response_)
      for (const auto& [name, value] : response_->headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) contentType = value;
        soup_message_headers_append(headers, name.c_str(), value.c_str());
      }
    // Without it an asynchronous request of the page would see a network error, not the answer.
    soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request_.get(), response);
  }

  Ref<WebKitURISchemeRequest> request_;
  std::mutex mutex_;
  std::optional<platform::HttpResponse> response_;
  Bytes body_;
};

void answerEmpty(WebKitURISchemeRequest* request, int status) {
  auto client = std::make_shared<SchemeClient>(request);
  client->didReceiveResponse(platform::HttpResponse{*Url::parse("about:blank"), status, "HTTP/1.1", {}}, 0);
  client->didFinishLoading();
}

// A request whose headers the host reads, with the page's URL escaped after the scheme.
void decideWithHeaders(WebKitURISchemeRequest* request, gpointer data) {
  auto* engine = static_cast<GtkWebEngine*>(data);
  static std::uint64_t counter = 0;
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* colon = uri ? std::strchr(uri, ':') : nullptr;
  char* original = colon ? g_uri_unescape_string(colon + 1, nullptr) : nullptr;
  auto url = original ? readEngineUrl(original) : std::nullopt;
  g_free(original);
  if (!url) {
    answerEmpty(request, 400);
    return;
  }
  platform::UrlRequest asked;
  asked.url = *url;
  // One question per request; the high bit keeps these ids apart from the extension's.
  asked.identifier = (std::uint64_t{1} << 63) | ++counter;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter it;
    const char* name;
    const char* value;
    soup_message_headers_iter_init(&it, headers);
    while (soup_message_headers_iter_next(&it, &name, &value)) asked.headers[name] = value;
  }
  if (!asked.header("User-Agent"))
    if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request))
      if (const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(view))) asked.headers["User-Agent"] = agent;
  auto handler = engine->loading().claimer(asked);
  // Unclaimed, the request would go to the loading system, which has nothing at such a path.
  if (!handler) {
    answerEmpty(request, 404);
    return;
  }
  handler->startLoading(asked, std::make_shared<SchemeClient>(request));
}

void answerClaimed(WebKitURISchemeRequest* request, gpointer data) {
  auto* engine = static_cast<GtkWebEngine*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::uint64_t id = path ? g_ascii_strtoull(path, nullptr, 10) : 0;
  auto claimed = engine->broker().takeClaimed(id);
  if (!claimed) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such request");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The host's handler is written for the loading system's threads: it hands anything for the
  // main thread over without waiting, so it may run here even inside a script evaluation.
  claimed->handler->startLoading(claimed->request, std::make_shared<SchemeClient>(request));
}

}  // namespace

GtkWebEngine::GtkWebEngine(const platform::HomeFolders& home, const SandboxFolders& sandbox,
                           const GtkUrlLoading& loading, bool inspector)
    : home_(home), sandbox_(sandbox), loading_(loading), sandboxRuns_(WebProcessSandbox::earlyAnswer()),
      broker_(loading, [this](pid_t pid) { webProcessStarted(pid); }),
      socketRules_(loading, home.webCaches() / "socket-rules"), extensionDirectory_(findExtensionDirectory()),
      inspector_(inspector) {
  // Besides the app's folders, a sandboxed web process needs the extension's module and the
  // broker's socket.
  sandbox_.readOnly.push_back(extensionDirectory_);
  sandbox_.readOnly.push_back(broker_.socketFolder());
}

// Told to, the engine may still start a web process without its sandbox: each one is looked at
// once it is up, and the first found unconfined is reported (once; the host already said so when
// the sandbox cannot run at all).
void GtkWebEngine::webProcessStarted(pid_t pid) {
  if (!sandboxed()) return;
  if (auto confined = WebProcessSandbox::confines(pid); !confined && !unconfinedReported_.exchange(true))
    WebProcessSandbox::warnUnconfined(confined.error());
}

WebKitWebContext* GtkWebEngine::context() {
  if (!context_) makeContext();
  return context_.get();
}

void GtkWebEngine::makeContext() {
  auto data = home_.webData();
  auto cache = home_.webCaches();
  auto manager = Ref<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  context_ = Ref<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitWebContext* context = context_.get();
  // First, before anything that may start one of the engine's processes.
  if (sandboxed()) WebProcessSandbox::apply(context, sandbox_);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager.get());
  webkit_cookie_manager_set_persistent_storage(cookies, (data / "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  applySettings();

  webkit_web_context_set_web_extensions_directory(context, extensionDirectory_.c_str());
  // Each web process learns where the broker listens, the secret that its hello names, its own
  // number (the upper half of its request ids), and which requests it must send to the host's
  // scheme with their headers (as the handlers registered by then say).
  signals_.connect<void(WebKitWebContext*)>(context, "initialize-web-extensions", [this](WebKitWebContext* starting) {
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE("as"));
    for (const auto& path : loading_.pathsDecidedByHeaders()) g_variant_builder_add(&paths, "s", path.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(
        starting, g_variant_new("(sstas)", broker_.socketPath().c_str(), broker_.secret().c_str(),
                                static_cast<guint64>(++webProcesses_), &paths));
  });

  // A page saves no files: the engine would write a download into the user's folders (its
  // home, without a downloads folder) under a name the page chose, asking no one. The
  // navigation that led to it was decided already.
  signals_.connect<void(WebKitWebContext*, WebKitDownload*)>(context, "download-started", [](WebKitWebContext*, WebKitDownload* download) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    logLine("Refused a download: the page cannot save files (%@).", {uri ? uri : ""});
    webkit_download_cancel(download);
  });
  if (automation_) automation_->attach(context);
  // A driver starts its browser with the address of the engine's inspector server; the engine
  // answers no session here (the driver reports none created, or waits), so the log says why.
  else if (std::getenv("WEBKIT_INSPECTOR_SERVER"))
    logLine("Automation is off: no WebDriver session can drive this run (run the app with --automation to allow one).");

  webkit_web_context_register_uri_scheme(context, broker::kClaimedScheme, answerClaimed, this, nullptr);
  webkit_web_context_register_uri_scheme(context, broker::kDecideScheme, decideWithHeaders, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {broker::kClaimedScheme, broker::kDecideScheme}) {
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  }
}

GtkWebEngine::~GtkWebEngine() = default;

void GtkWebEngine::allowAutomation(AutomatedApplication application) {
  if (context_) platform::fatalAssertion("automation is allowed before the engine's context is made");
  automation_ = std::make_unique<GtkAutomation>(std::move(application));
  // The engine's automation takes its screenshots from the DMA-BUF renderer only: without it
  // (as a virtual display turns it off) a session's screenshot never comes. The engine reads
  // the switch when the first view is made.
  ::unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
}

bool GtkWebEngine::loadsScheme(const std::string& scheme) {
  for (const char* known : {"http", "https", "file", "data", "about", "blob", broker::kClaimedScheme, broker::kDecideScheme})
    if (g_ascii_strcasecmp(scheme.c_str(), known) == 0) return true;
  return false;
}

// Both are kept until the context exists, and applied to it then.
void GtkWebEngine::setCookieAcceptPolicyAlways() {
  cookiesAlwaysAccepted_ = true;
  if (context_) applySettings();
}

void GtkWebEngine::setCachesResponses(bool on) {
  cachesResponses_ = on;
  if (context_) applySettings();
}

void GtkWebEngine::applySettings() {
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context_.get());
  if (cookiesAlwaysAccepted_)
    webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(manager),
                                            WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  webkit_web_context_set_cache_model(context_.get(), cachesResponses_ ? WEBKIT_CACHE_MODEL_WEB_BROWSER
                                                                : WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

void GtkWebEngine::removeCachedResponses() {
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context());
  webkit_website_data_manager_clear(
      manager, static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE), 0,
      nullptr, nullptr, nullptr);
}

void GtkWebEngine::pageFinished(WebKitWebView* view) {
  if (firstPageSeen_) return;
  firstPageSeen_ = true;
  if (broker_.extensionsAnswered() == 0)
    logLine("WARNING: the web process extension did not answer (looked for it in %@): the page's requests are not "
            "checked by the host, and the exec path and whitelist refusals are not answered.",
            {extensionDirectory_});
  if (onFirstPageLoaded) onFirstPageLoaded(view);
}

}  // namespace vyr::gtk
