// The view controller's navigation decisions: the page's command batches, the services'
// overrides, the file confinement and the whitelist, what is handed over to other programs, and
// URLs the app is opened with, handed to the page.
#include "host/VYRViewController.h"

#include "base/Text.h"
#include "host/AppFileConfinement.h"
#include "host/BridgeObserver.h"
#include "host/NotificationCenter.h"
#include "host/VYRCommandDelegateImpl.h"
#include "host/VYRCommandQueue.h"
#include "host/VYRPlugin.h"
#include "host/VYRWhitelist.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

platform::Platform& os() { return platform::current(); }

// The same file or resource, whatever the query and fragment.
bool sameResource(const Url& a, const Url& b) {
  return toLower(a.scheme()) == toLower(b.scheme()) && a.host() == b.host() && a.port() == b.port() && a.path() == b.path();
}

}  // namespace

bool VYRViewController::shouldStartLoad(const platform::UrlRequestPtr& request, platform::NavigationType type) {
  platform::assertMainThread();
  bool allowed = decideNavigation(request, type);
  // A page load of another page than the error page ends the error page's turn.
  const Url& url = request->url;
  if (allowed && errorPageRequested_ && request->mainDocumentUrl == url && !sameResource(url, *errorPageRequested_))
    errorPageRequested_.reset();
  return allowed;
}

bool VYRViewController::decideNavigation(const platform::UrlRequestPtr& request, platform::NavigationType type) {
  const Url& url = request->url;
  const std::string& scheme = url.scheme();
  if (scheme == "tandle") {
    _commandQueue->fetchCommandsFromJs();
    _commandQueue->executePending();
    return false;
  }
  if (const auto& fragment = url.fragment(); fragment && (fragment->starts_with("%01") || fragment->starts_with("%02"))) {
    std::string rest = fragment->substr(3);
    if (rest.empty()) {
      _commandQueue->fetchCommandsFromJs();
    } else if (auto batch = removePercentEscapes(rest)) {
      _commandQueue->enqueueCommandBatch(*batch);
    } else {
      logLine("ERROR: command batch in URL fragment is not valid percent-escaped UTF-8; dropped.");
    }
    _commandDelegate->flushCommandQueueWithDelayedJs();
    return false;
  }
  for (const auto& [className, plugin] : pluginObjects)
    if (plugin->shouldOverrideLoadWithRequest(request, type)) return false;
  if (url.isFileUrl()) return !refusesFile(url);
  if (loadFromString) {
    loadFromString = false;
    return true;
  }
  // A web view that does not show telephone numbers passes them on, as other programs' URLs.
  if (scheme == "tel") return (webView && webView->showsScheme(scheme)) || passOn(*request, type);
  if (scheme == "about") return false;
  if (scheme == "data") return true;
  // The whitelist hears the scheme in lower case, as the web view loads it: "HTTP:" is governed
  // like "http:" and never passed on to another app past a refusal.
  if (whitelist && whitelist->schemeIsAllowed(toLower(scheme))) {
    if (!whitelist->URLIsAllowed(url)) return false;
    // Allowed, but another program's (unlimited access allows every scheme).
    if (webView && !webView->showsScheme(scheme)) return passOn(*request, type);
    return true;
  }
  return passOn(*request, type);
}

bool VYRViewController::passOn(const platform::UrlRequest& request, platform::NavigationType type) {
  if (os().application().canOpenUrl(request.url)) {
    if (auto observer = bridgeObserver()) observer->navigationHandedOver(request, type);
    handOverToOtherApp(request.url, request.userGesture);
  } else {
    NotificationCenter::defaultCenter().post(notifications::kPluginHandleOpenURL, request.url);
  }
  return false;
}

void VYRViewController::handOverToOtherApp(const Url& url, std::optional<std::uint64_t> gesture, std::function<void(bool)> done) {
  otherApps_.handOver(url, gesture, std::move(done));
}

void VYRViewController::processOpenUrl(const Url& url) { processOpenUrl(url, false); }

void VYRViewController::processOpenUrl(const Url& url, bool pageLoaded) {
  if (!webView) return;
  if (!pageLoaded) {
    std::string state = webView->evaluateScript("document.readyState");
    if (state != "loaded" && state != "complete") {
      openURL = url;
      return;
    }
  }
  webView->evaluateScript(format("if (typeof handleOpenURL === 'function') { handleOpenURL(%@);}",
                                 {scriptStringLiteral(url.absoluteString())}));
}

void VYRViewController::onPageDidLoad(const Notification&) {
  if (!openURL) return;
  Url url = *openURL;
  processOpenUrl(url, true);
  openURL.reset();
}

bool VYRViewController::refusesFile(const Url& url) const {
  if (!whitelist || !fileConfinement || !fileConfinement->refuses(url)) return false;
  logLine("%@", {whitelist->errorStringForURL(url)});
  return true;
}

bool VYRViewController::URLisAllowed(const Url& url) const { return !whitelist || whitelist->URLIsAllowed(url); }

}  // namespace vyr
