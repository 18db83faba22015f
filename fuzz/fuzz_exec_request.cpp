// A request of the web view from the input, put to the interceptor the way the URL-loading
// system puts it: asked one to three times, then answered when claimed; what it hands to the
// main thread then runs. The first line is the URL, each further line one "Name: value"
// header; "{vc}" in a value stands for the container's identity. The first byte chooses how
// often the request is asked about and whether the container's user agent is sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/BuiltInServices.h"
#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"
#include "base/Text.h"
#include "host/AppFileConfinement.h"
#include "host/VYRURLProtocol.h"
#include "host/VYRViewController.h"
#include "host/VYRWhitelist.h"

namespace {

constexpr std::size_t kMaxHeaders = 16;

void check(bool condition) {
  if (!condition) std::abort();
}

class RecordingClient : public vyr::platform::UrlProtocolClient {
 public:
  void didReceiveResponse(const vyr::platform::HttpResponse& r, int policy) override {
    check(!response && !finished);
    response = r;
    check(policy == vyr::platform::kUrlCacheStorageNotAllowed);
  }
  void didLoadData(const vyr::Bytes& data) override {
    check(response && !finished);
    body.append(data.begin(), data.end());
  }
  void didFinishLoading() override {
    check(response && !finished);
    finished = true;
  }
  std::optional<vyr::platform::HttpResponse> response;
  std::string body;
  bool finished = false;
};

struct Environment {
  Environment() {
    app.config(R"(<access origin="https://allowed.example/app/*"/><access origin="*.trusted.example"/>
                  <access origin="vyr-default-scheme://any.example/*"/>
                  <feature name="Console"><param name="ios-package" value="VYRLogger"/></feature>
                  <feature name="Device"><param name="ios-package" value="VYRDevice"/></feature>
                  <feature name="AppVersion"><param name="ios-package" value="AppVersion"/></feature>)")
        .file("www/index.html", "<html></html>")
        .file("picture.png", "\x89PNG\r\n");
    sim = vyr::sim::SimPlatform::install({.appDir = app.path()});
    sim->photos().addAsset("assets-library://asset/asset.PNG?id=1&ext=PNG", app.path() / "picture.png", "image/png");
    vyr::registerBuiltInServices();
    vc = vyr::VYRViewController::create();
    vc->viewDidLoad();
    sim->loop().drain();
  }
  vyr::sim::SimAppFolder app;
  std::shared_ptr<vyr::sim::SimPlatform> sim;
  std::shared_ptr<vyr::VYRViewController> vc;
};

std::string_view nextLine(std::string_view& input) {
  std::size_t end = input.find('\n');
  std::string_view line = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  return line;
}

std::string expand(std::string_view value, const std::string& identity) {
  std::string text(value);
  for (auto at = text.find("{vc}"); at != std::string::npos; at = text.find("{vc}", at + identity.size()))
    text.replace(at, 4, identity);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Environment env;
  if (size < 1) return 0;
  const int asks = 1 + data[0] % 3;
  const bool sendUserAgent = data[0] & 4;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  auto url = vyr::Url::parse(nextLine(input));
  if (!url) return 0;
  vyr::platform::UrlRequest request;
  request.url = *url;
  request.identifier = 1 + (static_cast<std::uint64_t>(size) << 8 | data[0]);
  const std::string identity = std::to_string(env.vc->identity());
  if (sendUserAgent) request.headers["User-Agent"] = env.vc->userAgent();
  for (std::size_t n = 0; !input.empty() && n < kMaxHeaders; ++n) {
    std::string_view line = nextLine(input);
    std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    request.headers[std::string(line.substr(0, colon))] = expand(line.substr(colon + 2), identity);
  }

  vyr::VYRURLProtocol handler;
  bool claimed = false;
  for (int ask = 0; ask < asks; ++ask) {
    bool again = handler.canInitWithRequest(request);
    check(ask == 0 || again == claimed);  // the same request gets the same answer
    claimed = again;
  }

  const auto& whitelist = *env.vc->whitelist;
  bool isAsset = url->absoluteString().starts_with("assets-library://");
  bool isExec = url->path() == "/!tandle_exec";
  bool fromContainer = vyr::VYRURLProtocol::senderOf(request).has_value();
  // Refused by the whitelist, or a file outside the app's folders (the exec path reads no file).
  bool refusable = (whitelist.schemeIsAllowed(vyr::toLower(url->scheme())) && !whitelist.URLIsAllowed(*url, false)) ||
                   (!isExec && env.vc->fileConfinement->refuses(*url));
  if (isAsset) check(claimed);
  if (!isAsset && !fromContainer) check(!claimed);
  // Nothing of a registered container's reaches a URL the whitelist rejects.
  if (fromContainer && refusable) check(claimed);
  if (!isAsset && !isExec) check(claimed == (fromContainer && refusable));

  if (claimed) {
    auto client = std::make_shared<RecordingClient>();
    handler.startLoading(request, client);
    check(client->finished);
    check(client->response->headers.size() == 1 && client->response->headers.count("Content-Type"));
    int status = client->response->statusCode;
    check(status == 200 || status == 401 || status == 404);
    if (!isAsset && !isExec) check(status == 401 && client->body == whitelist.errorStringForURL(*url));
  }

  // The hand-overs run on the main thread, after the decision.
  env.sim->loop().drain();
  env.sim->clearLog();
  if (auto web = env.sim->lastWebView()) web->forgetHistory();
  return 0;
}
