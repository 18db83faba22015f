/*
 * Carries answers and scripts from services to the page and answers the services' questions about
 * the container. A result becomes a script and an equivalent call in pieces, then goes through
 * evalJsHelper, which picks the moment, to evalJsHelper2, which evaluates it. Whatever commands
 * the page hands back from that evaluation go into the command queue and are run, so an answer can
 * start the next exchange.
 */
#include "host/VYRCommandDelegateImpl.h"

#include "base/Text.h"
#include "host/BridgeObserver.h"
#include "host/VYRCommandQueue.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"
#include "host/VYRWhitelist.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

constexpr std::string_view kNativeCallback = "veyra.require('veyra/exec').nativeCallback";

}  // namespace

// Both are held weakly, so the delegate keeps neither alive; each use locks them and must cope
// with their being gone.
VYRCommandDelegateImpl::VYRCommandDelegateImpl(const std::shared_ptr<VYRViewController>& viewController)
    : _viewController(viewController), _commandQueue(viewController->commandQueue()) {}

// A missing identifier fails, an empty one passes, and a length of exactly 100 still passes.
bool VYRCommandDelegateImpl::isValidCallbackId(const std::optional<std::string>& callbackId) {
  if (!callbackId || callbackId->size() > 100) return false;
  for (char c : *callbackId) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

void VYRCommandDelegateImpl::sendPluginResult(const VYRPluginResult& result, const std::optional<std::string>& callbackId) {
  // Tested first because "INVALID" would pass the character check; it is dropped without a log
  // line.
  if (callbackId && *callbackId == "INVALID") return;
  if (!isValidCallbackId(callbackId)) {
    logLine("Invalid callback id received by sendPluginResult");
    return;
  }
  auto message = result.argumentsAsJSON();
  std::string status = std::to_string(static_cast<int>(result.status()));
  const char* keep = result.keepCallback() ? "1" : "0";
  // The message is encoded once and each form written into a buffer of its final size; the web
  // view keeps only the form it sends. The identifier holds no character that needs escaping
  // in JSON; the page reads "(null)" as null, which JSON writes as such.
  std::string_view written = message ? std::string_view(*message) : std::string_view("(null)");
  std::string script;
  // The 8 are the punctuation and the keep digit: ('Echo1',1,"hi",0) is 18 characters, 5 + 1 + 4 +
  // 8.
  script.reserve(kNativeCallback.size() + callbackId->size() + status.size() + written.size() + 8);
  script.append(kNativeCallback).append("('").append(*callbackId).append("',").append(status).append(",");
  script.append(written).append(",").append(keep).append(")");
  std::string arguments;
  arguments.reserve(callbackId->size() + status.size() + written.size() + 10);
  arguments.append("[\"").append(*callbackId).append("\",").append(status).append(",");
  arguments.append(message ? written : std::string_view("null")).append(",").append(keep).append("]");
  if (auto observer = bridgeObserver())
    observer->answerSent(*callbackId, static_cast<int>(result.status()), message ? *message : "null", result.keepCallback());
  evalJsHelper(std::move(script), platform::PageCall{std::string(kNativeCallback), std::move(arguments), true});
}

void VYRCommandDelegateImpl::evalJs(const std::string& js) { evalJs(js, true); }

void VYRCommandDelegateImpl::evalJs(const std::string& js, bool scheduledOnRunLoop) {
  std::string wrapped = format(
      "try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){%@})}catch(e){console.log('exeption nativeEvalAndFetch : '+e);};",
      {js});
  // With false the script is evaluated on the calling thread, which must be the main thread since
  // the queue asserts it.
  if (scheduledOnRunLoop) evalJsHelper(std::move(wrapped));
  else evalJsHelper2(std::move(wrapped));
}

// Evaluates at once only on the main thread while a command is running and answers are not being
// delayed, so an answer sent inside an action reaches the page before the action returns. In all
// other cases it is posted, and dropped if the delegate is gone by then.
void VYRCommandDelegateImpl::evalJsHelper(std::string js, std::optional<platform::PageCall> call) {
  auto& platform = platform::current();
  // The thread first: the flag belongs to the main thread, and other threads must not read it.
  if (platform.runLoop().isMainThread() && !_delayResponses) {
    auto queue = _commandQueue.lock();
    if (queue && queue->currentlyExecuting()) {
      evalJsHelper2(std::move(js), std::move(call));
      return;
    }
  }
  std::weak_ptr<VYRCommandDelegateImpl> self = weak_from_this();
  platform.runLoop().post([self, js = std::move(js), call = std::move(call)]() mutable {
    if (auto me = self.lock()) me->evalJsHelper2(std::move(js), std::move(call));
  });
}

void VYRCommandDelegateImpl::evalJsHelper2(std::string js, std::optional<platform::PageCall> call) {
  // Without a web view the script is dropped, but the empty batch below still gives waiting
  // commands a run.
  auto vc = _viewController.lock();
  auto webView = vc ? vc->webView : nullptr;
  std::weak_ptr<VYRCommandQueue> weakQueue = _commandQueue;
  auto enqueue = [weakQueue](std::string commands) {
    auto queue = weakQueue.lock();
    if (!queue) return;
    // During a run, executePending returns at once and the outer run's loop reaches the new batch;
    // outside one, it starts the run here.
    queue->enqueueCommandBatch(std::move(commands));
    queue->executePending();
  };
  // The value is only ever a batch to enqueue, so the web view need not make the caller wait
  // for it: scripts reach the page in order either way.
  if (!webView) enqueue(std::string());
  else if (call) webView->evaluateCallForBatch(std::move(js), std::move(*call), enqueue);
  else webView->evaluateScriptForBatch(std::move(js), enqueue);
}

// Runs the pending commands with the flag set, so answers sent by their actions on the main thread
// are posted instead of evaluated inside the action. Reset clears the flag even when an action
// throws.
void VYRCommandDelegateImpl::flushCommandQueueWithDelayedJs() {
  _delayResponses = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{_delayResponses};
  if (auto queue = _commandQueue.lock()) queue->executePending();
}

std::optional<std::string> VYRCommandDelegateImpl::pathForResource(const std::string& resourcePath) {
  auto vc = _viewController.lock();
  std::string folder = vc ? vc->wwwFolderName : std::string();
  // Splits at the last slash: with "www" as the content folder, "css/app.css" looks up "app.css"
  // in "www/css". A lone leading slash adds no folder.
  auto slash = resourcePath.rfind('/');
  std::string file = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
  if (slash != std::string::npos && slash > 0) folder.append("/").append(resourcePath, 0, slash);
  return platform::current().bundle().pathForResource(file, "", folder);
}

std::shared_ptr<VYRPlugin> VYRCommandDelegateImpl::getCommandInstance(const std::string& pluginName) {
  platform::assertMainThread();
  auto vc = _viewController.lock();
  return vc ? vc->getCommandInstance(pluginName) : nullptr;
}

void VYRCommandDelegateImpl::runInBackground(platform::Task task) {
  platform::current().backgroundQueue().submit(std::move(task));
}

std::string VYRCommandDelegateImpl::userAgent() {
  auto vc = _viewController.lock();
  return vc ? vc->userAgent() : std::string();
}

// Without a container or a whitelist the answer is true, as it is for a scheme the whitelist does
// not cover ("TEL:123"); other addresses are left to URLIsAllowed.
bool VYRCommandDelegateImpl::URLIsWhitelisted(const Url& url) {
  auto vc = _viewController.lock();
  if (!vc || !vc->whitelist) return true;
  // Schemes are compared without regard to case, as the navigation decision and the request
  // check compare them.
  if (!vc->whitelist->schemeIsAllowed(toLower(url.scheme()))) return true;
  return vc->whitelist->URLIsAllowed(url, false);
}

Object VYRCommandDelegateImpl::settings() {
  auto vc = _viewController.lock();
  return vc ? vc->settings : Object();
}

}  // namespace vyr
