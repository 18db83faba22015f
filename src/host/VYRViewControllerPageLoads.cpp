// The page the view controller shows: the start page asked for (once the user agent is set),
// the reports of its loads, the error page, and what follows the end of the web process.
#include "host/VYRViewController.h"

#include "base/Text.h"
#include "host/NotificationCenter.h"
#include "host/VYRCommandDelegateImpl.h"
#include "host/VYRCommandQueue.h"
#include "host/VYRUserAgentUtil.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

// Ends of the web content process less than this apart belong to one spell.
constexpr int kProcessEndSpellSeconds = 10;

platform::Platform& os() { return platform::current(); }

// The start page's load, as the first one and after the web process ended.
platform::UrlRequestPtr startPageRequest(const Url& url) {
  auto request = std::make_shared<platform::UrlRequest>();
  request->url = url;
  request->mainDocumentUrl = url;
  request->cachePolicy = platform::kUseProtocolCachePolicy;
  request->timeoutInterval = 20;
  return request;
}

}  // namespace

void VYRViewController::requestStartPage(const std::optional<Url>& startUrl) {
  std::weak_ptr<VYRViewController> self = weak_from_this();
  VYRUserAgentUtil::acquireLock([self, startUrl](std::int64_t token) {
    auto me = self.lock();
    if (!me) {
      std::int64_t t = token;
      VYRUserAgentUtil::releaseLock(t);
      return;
    }
    me->loadStartPage(token, startUrl);
  });
}

void VYRViewController::loadStartPage(std::int64_t lockToken, const std::optional<Url>& startUrl) {
  _userAgentLockToken = lockToken;
  VYRUserAgentUtil::setUserAgent(userAgent(), lockToken);
  if (startUrl) {
    webView->loadRequest(startPageRequest(*startUrl));
    return;
  }
  std::string message = format("ERROR: Start Page at '%@/%@' was not found.", {wwwFolderName, startPage});
  logLine("%@", {message});
  os().application().startPageFailed(message, startPageRetry());
  if (auto error = errorUrl()) {
    if (auto url = urlWithErrorQuery(*error, message)) {
      // A file page needs no pass: file navigations are allowed before the pass is looked
      // at, so it would stay unused and let the next navigation anywhere through.
      if (url->isFileUrl()) loadFromString = false;
      logLine("%@", {url->absoluteString()});
      auto request = std::make_shared<platform::UrlRequest>();
      request->url = *url;
      request->mainDocumentUrl = *url;
      webView->loadRequest(request);
      return;
    }
  }
  webView->loadHtmlString(format("<html><body> %@ </body></html>", {escapeMarkup(message)}), std::nullopt);
}

std::function<void()> VYRViewController::startPageRetry() {
  std::weak_ptr<VYRViewController> self = weak_from_this();
  return [self] {
    auto me = self.lock();
    if (!me || !me->webView) return;
    // The page that says the start page failed may still wait for its navigation to be
    // allowed: what lets it through stays until it is used.
    me->requestStartPage(me->appUrl());
  };
}

std::optional<Url> VYRViewController::appUrl() {
  if (startPage.find("://") != std::string::npos) return Url::parse(startPage);
  if (wwwFolderName.find("://") != std::string::npos) return Url::parse(wwwFolderName + "/" + startPage);
  std::optional<std::string> path;
  if (!configurationMissing_)
    if (auto page = Url::parse(startPage)) path = _commandDelegate->pathForResource(page->path());
  if (!path) {
    loadFromString = true;
    return std::nullopt;
  }
  Url file = Url::fileUrlWithPath(*path);
  auto extra = startPage.find_first_of("?#");
  if (extra == std::string::npos) return file;
  return Url::parse(startPage.substr(extra), file);
}

std::optional<Url> VYRViewController::errorUrl() {
  const Value* setting = settingForKey("ErrorUrl");
  if (!setting || !setting->isString()) return std::nullopt;
  const std::string& text = setting->asString();
  if (text.find("://") != std::string::npos) return Url::parse(text);
  auto page = Url::parse(text);
  if (!page) return std::nullopt;
  auto path = _commandDelegate->pathForResource(page->path());
  if (!path) return std::nullopt;
  return Url::fileUrlWithPath(*path);
}

std::optional<Url> VYRViewController::urlWithErrorQuery(const Url& errorPage, const std::string& message) const {
  // The platform's escaping keeps "#", "[" and "]", which would cut the message off as a
  // fragment or make no URL at all, and "&", "=" and "+", which a page's query reader takes
  // for the end of the value or a blank: the message is escaped as a query component.
  std::string escaped;
  for (char c : addPercentEscapes(message)) {
    if (std::string_view("#[]&=+").find(c) != std::string_view::npos) escaped += format("%%%02X", {static_cast<int>(c)});
    else escaped += c;
  }
  return Url::parse("?error=" + escaped, errorPage);
}

void VYRViewController::didStartLoad() {
  logLine("Resetting plugins due to page load.");
  _commandQueue->resetRequestId();
  NotificationCenter::defaultCenter().post(notifications::kPluginReset, webView, webView.get());
}

void VYRViewController::didFinishLoad() {
  auto request = webView ? webView->currentRequest() : nullptr;
  logLine("Finished load of: %@", {request ? FormatArg(request->url.absoluteString()) : FormatArg(nullptr)});
  releaseUserAgentLock();
  pageFinished_ = true;
  errorPageRequested_.reset();
  os().application().setNetworkActivityIndicatorVisible(false);
  NotificationCenter::defaultCenter().post(notifications::kPageDidLoad, webView, webView.get());
}

void VYRViewController::didFailLoad(const platform::Error& error) {
  releaseUserAgentLock();
  std::string message = format("Failed to load webpage with error: %@", {error.localizedDescription});
  logLine("%@", {message});
  // A page that moves on while it loads leaves its own load cancelled; that is no failure.
  bool startPageFailed = !pageFinished_ && error.code != platform::kUrlErrorCancelled;
  if (startPageFailed) os().application().startPageFailed(message, startPageRetry());
  auto errorPage = errorUrl();
  if (!webView) return;
  if (!errorPage) {
    if (startPageFailed) NotificationCenter::defaultCenter().post(notifications::kStartPageDidFail, webView, webView.get());
    return;
  }
  // Once per failed navigation: the failures that the error page's own navigation or load
  // bring would show it again, and again, for ever.
  if (errorPageRequested_) return;
  showErrorPage(message);
}

void VYRViewController::showErrorPage(const std::string& message) {
  auto errorPage = errorUrl();
  auto url = errorPage ? urlWithErrorQuery(*errorPage, message) : std::nullopt;
  if (!url) {
    webView->loadHtmlString(format("<html><body> %@ </body></html>", {escapeMarkup(message)}), std::nullopt);
    return;
  }
  logLine("%@", {url->absoluteString()});
  errorPageRequested_ = url;
  auto request = std::make_shared<platform::UrlRequest>();
  request->url = *url;
  request->mainDocumentUrl = *url;
  webView->loadRequest(request);
}

void VYRViewController::webContentProcessDidEnd() {
  platform::assertMainThread();
  if (!webView) return;
  double now = os().clock().now();
  processEndsInSpell_ = processEndsInSpell_ > 0 && now - lastProcessEnd_ < kProcessEndSpellSeconds ? processEndsInSpell_ + 1 : 1;
  lastProcessEnd_ = now;
  auto startUrl = appUrl();
  if (processEndsInSpell_ == 1 && startUrl) {
    logLine("The web process ended; loading the start page again: %@", {startUrl->absoluteString()});
    webView->loadRequest(startPageRequest(*startUrl));
    return;
  }
  if (processEndsInSpell_ > 2) return;
  std::string message = format("ERROR: The web process ended again within %@ seconds.", {kProcessEndSpellSeconds});
  logLine("%@", {message});
  errorPageRequested_.reset();
  showErrorPage(message);
}

}  // namespace vyr
