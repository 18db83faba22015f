#include "host/VYRURLProtocol.h"

#include <deque>
#include <mutex>
#include <set>
#include <unordered_map>

#include "base/Text.h"
#include "host/AppFileConfinement.h"
#include "host/VYRCommandQueue.h"
#include "host/VYRViewController.h"
#include "host/VYRWhitelist.h"
#include "platform/Platform.h"

namespace vyr {
namespace {

constexpr std::string_view kExecPath = "/!tandle_exec";
constexpr std::string_view kAssetsLibrary = "assets-library://";
// Bounds the memory of requests already handed over. Once 1024 newer ones have come, the oldest is
// forgotten and would count as new again.
constexpr std::size_t kRememberedExecRequests = 1024;

// Process-wide state, created by the first registration and kept for the process.
struct Registry {
  std::mutex lock;
  // Weak, so that the registry keeps no container alive. An expired entry still counts as
  // registered until it is unregistered, but containerOf then gives null.
  std::unordered_map<std::int64_t, std::weak_ptr<VYRViewController>> containers;
  std::shared_ptr<const VYRWhitelist> sharedWhitelist;
  std::shared_ptr<const AppFileConfinement> sharedFileConfinement;
  bool handlerRegistered = false;
  // Exec requests whose commands were handed over, so a repeated ask never runs them twice.
  std::set<std::uint64_t> handedOver;
  // The same identifiers as in handedOver, oldest first; the two must change together, or the
  // wrong one would be dropped.
  std::deque<std::uint64_t> handedOverOrder;
};

Registry& registry() {
  static Registry r;
  return r;
}

std::optional<std::int64_t> registeredIdentity(const std::string& text) {
  std::int64_t id = textLongLongValue(text);
  auto& r = registry();
  std::lock_guard lock(r.lock);
  if (r.containers.count(id)) return id;
  return std::nullopt;
}

std::shared_ptr<VYRViewController> containerOf(std::int64_t id) {
  auto& r = registry();
  std::lock_guard lock(r.lock);
  auto it = r.containers.find(id);
  return it == r.containers.end() ? nullptr : it->second.lock();
}

// True the first time an exec request with commands is seen.
bool firstHandOver(std::uint64_t requestIdentifier) {
  // Requests with identifier 0 cannot be told apart, so they are not remembered and count as new
  // each time.
  if (requestIdentifier == 0) return true;
  auto& r = registry();
  std::lock_guard lock(r.lock);
  if (!r.handedOver.insert(requestIdentifier).second) return false;
  r.handedOverOrder.push_back(requestIdentifier);
  // The 1025th identifier pushes out the first, which leaves 1024.
  if (r.handedOverOrder.size() > kRememberedExecRequests) {
    r.handedOver.erase(r.handedOverOrder.front());
    r.handedOverOrder.pop_front();
  }
  return true;
}

std::shared_ptr<const VYRWhitelist> sharedWhitelist() {
  auto& r = registry();
  std::lock_guard lock(r.lock);
  // Returns a shared pointer of its own, so the caller can use the whitelist after the lock is
  // released.
  return r.sharedWhitelist;
}

std::shared_ptr<const AppFileConfinement> sharedFileConfinement() {
  auto& r = registry();
  std::lock_guard lock(r.lock);
  return r.sharedFileConfinement;
}

// Runs on the main thread, later, without the loading thread waiting for it.
void onMain(std::int64_t id, std::function<void(VYRCommandQueue&)> work) {
  // The closure carries the identity, not the container, which is looked up only when the work
  // runs. If the container or its queue is gone by then, the work is dropped.
  platform::current().runLoop().post([id, work = std::move(work)] {
    auto vc = containerOf(id);
    if (auto queue = vc ? vc->commandQueue() : nullptr) work(*queue);
  });
}

}  // namespace

void VYRURLProtocol::registerViewController(const std::shared_ptr<VYRViewController>& viewController) {
  auto& r = registry();
  bool first = false;
  {
    std::lock_guard lock(r.lock);
    // Testing and setting the flag under one lock means that containers registering at the same
    // time still give one handler. The whitelist and confinement of the first are kept; later
    // containers do not replace them.
    if (!r.handlerRegistered) {
      first = true;
      r.handlerRegistered = true;
      r.sharedWhitelist = viewController->whitelist;
      r.sharedFileConfinement = viewController->fileConfinement;
    }
    r.containers[viewController->identity()] = viewController;
  }
  if (!first) return;
  if (!viewController->whitelist) logLine("WARNING: NO whitelist has been set in VYRURLProtocol.");
  platform::current().urlLoading().registerHandler(std::make_shared<VYRURLProtocol>());
}

void VYRURLProtocol::unregisterViewController(std::int64_t identity) {
  auto& r = registry();
  std::lock_guard lock(r.lock);
  r.containers.erase(identity);
}

std::optional<std::int64_t> VYRURLProtocol::senderOf(const platform::UrlRequest& request) {
  if (auto vc = request.header("vc"))
    if (auto id = registeredIdentity(*vc)) return id;
  auto agent = request.header("User-Agent");
  if (!agent) return std::nullopt;
  // In "Mozilla/5.0 (iPhone) Mobile (42)" the last parenthesis leaves "42)", which reads as 42.
  auto paren = agent->rfind('(');
  if (paren == std::string::npos) return std::nullopt;
  return registeredIdentity(agent->substr(paren + 1));
}

bool VYRURLProtocol::canInitWithRequest(const platform::UrlRequest& request) {
  auto sender = senderOf(request);
  // Photo library URLs are claimed whoever asks, so this comes before the test for a sender.
  if (request.url.absoluteString().starts_with(kAssetsLibrary)) return true;
  if (!sender) return false;
  if (request.url.path() == kExecPath) {
    auto commands = request.header("cmds");
    auto requestNumber = request.header("rc");
    if (!requestNumber) {
      logLine("!veyra request missing rc header");
    } else if (commands && !commands->empty()) {
      // The loading system may ask about one request more than once, and each ask comes through
      // here. The batch is copied into the closure, which runs after this call has returned.
      if (firstHandOver(request.identifier))
        onMain(*sender, [batch = *commands](VYRCommandQueue& queue) {
          queue.enqueueCommandBatch(batch);
          queue.executePending();
        });
    } else {
      // A poke is claimed before any whitelist check, so it is answered here even when its URL has
      // a refused origin.
      onMain(*sender, [n = textLongLongValue(*requestNumber)](VYRCommandQueue& queue) { queue.processXhrExecBridgePoke(n); });
      return true;
    }
    // An exec request that goes on to the loading system is still a request to its URL's
    // origin: the exec path exempts nothing from the whitelist. It reads no file, though.
    return isRefused(request.url);
  }
  // Each check logs its own rejection; since the second is skipped when the first refuses, a URL
  // is logged once per decision.
  return refusesFile(request.url) || isRefused(request.url);
}

// Must accept the same requests as the poke branch of canInitWithRequest, or a claimed poke would
// get the 401 meant for refused URLs.
bool VYRURLProtocol::isPoke(const platform::UrlRequest& request) {
  if (request.url.path() != kExecPath || !request.header("rc")) return false;
  auto commands = request.header("cmds");
  return !commands || commands->empty();
}

bool VYRURLProtocol::isRefused(const Url& url) {
  auto whitelist = sharedWhitelist();
  return whitelist && whitelist->refusesRequestTo(url);
}

bool VYRURLProtocol::refusesFile(const Url& url) {
  auto whitelist = sharedWhitelist();
  auto files = sharedFileConfinement();
  // Refused as the whitelist refuses, whatever its origins allow.
  if (!whitelist || !files || !files->refuses(url)) return false;
  logLine("%@", {whitelist->errorStringForURL(url)});
  return true;
}

std::vector<std::string> VYRURLProtocol::pathsDecidedByHeaders() const { return {std::string(kExecPath)}; }

std::optional<std::vector<std::string>> VYRURLProtocol::webSocketUrlsAllowed() const {
  auto whitelist = sharedWhitelist();
  return whitelist ? whitelist->webSocketUrlExpressions() : std::nullopt;
}

void VYRURLProtocol::startLoading(const platform::UrlRequest& request, std::shared_ptr<platform::UrlProtocolClient> client) {
  // A claimed exec request is a poke, unless the whitelist refused its URL.
  if (isPoke(request)) {
    sendResponseWithResponseCode(*client, request, 200, std::nullopt, std::nullopt);
    return;
  }
  if (request.url.absoluteString().starts_with(kAssetsLibrary)) {
    // The answer may come after startLoading has returned, so the closure holds its own copy of
    // the request and a share of the client.
    platform::current().photoLibrary().assetForUrl(request.url, [client, request](platform::PhotoAssetAnswer answer) {
      using Kind = platform::PhotoAssetAnswer::Kind;
      if (answer.kind == Kind::Asset) {
        // An empty type becomes none, so that the response falls back to text/plain.
        auto mime = answer.asset.mimeType.empty() ? std::nullopt : std::optional<std::string>(answer.asset.mimeType);
        sendResponseWithResponseCode(*client, request, 200, std::move(answer.asset.bytes), mime);
      } else {
        sendResponseWithResponseCode(*client, request, answer.kind == Kind::NotFound ? 404 : 401, std::nullopt, std::nullopt);
      }
    });
    return;
  }
  // What is left was claimed because it was refused. The text is built again for the body but not
  // logged again.
  auto whitelist = sharedWhitelist();
  std::string body = whitelist ? whitelist->errorStringForURL(request.url) : std::string();
  sendResponseWithResponseCode(*client, request, 401, Bytes(body.begin(), body.end()), std::nullopt);
}

void VYRURLProtocol::sendResponseWithResponseCode(platform::UrlProtocolClient& client, const platform::UrlRequest& request,
                                                  int statusCode, const std::optional<Bytes>& data,
                                                  const std::optional<std::string>& mimeType) {
  platform::HttpResponse response{request.url, statusCode, "HTTP/1.1", {}};
  response.headers["Content-Type"] = mimeType.value_or("text/plain");
  // The client gets the response first, then the data, then the end. Without data the middle call
  // is left out, as for a poke.
  client.didReceiveResponse(response, platform::kUrlCacheStorageNotAllowed);
  if (data) client.didLoadData(*data);
  client.didFinishLoading();
}

}  // namespace vyr
