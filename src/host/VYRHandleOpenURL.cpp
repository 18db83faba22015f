/*
 * Passes an opened URL to the page's handleOpenURL, keeping it in _url until the first page load
 * is announced. Two observers drive it: one for URLs, one for page loads.
 */
#include "host/VYRHandleOpenURL.h"

#include "base/Format.h"
#include "base/Text.h"

namespace vyr {

void VYRHandleOpenURL::pluginInitialize() {
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(this, notifications::kPluginHandleOpenURL, nullptr, [this](const Notification& n) { applicationLaunchedWithUrl(n); });
  center.addObserver(this, notifications::kPageDidLoad, nullptr, [this](const Notification& n) { applicationPageDidLoad(n); });
}

void VYRHandleOpenURL::applicationLaunchedWithUrl(const Notification& notification) {
  const Url* url = std::any_cast<Url>(&notification.object);
  if (!url) return;
  // Only one URL is held, so a second one arriving before the page has loaded replaces the first.
  _url = *url;
  if (_pageLoaded) {
    processOpenUrl(*_url, true);
    _url.reset();
  }
}

void VYRHandleOpenURL::applicationPageDidLoad(const Notification&) {
  _pageLoaded = true;
  if (_url) {
    Url url = *_url;
    // Cleared before it is handed on, so that a later page load does not deliver it again.
    _url.reset();
    processOpenUrl(url, true);
  }
}

void VYRHandleOpenURL::processOpenUrl(const Url& url, bool pageLoaded) {
  auto view = webView();
  if (!view) return;
  // A caller that does not vouch for the page has its state asked; if it is not ready, the URL
  // waits for the next page load.
  if (!pageLoaded) {
    std::string state = view->evaluateScript("document.readyState");
    if (state != "loaded" && state != "complete") {
      _url = url;
      return;
    }
  }
  // The URL goes in as a script string literal, so quotes in it cannot end the string; the typeof
  // test spares pages that define no handler.
  view->evaluateScript(format(
      "document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { handleOpenURL(%@);}});",
      {scriptStringLiteral(url.absoluteString())}));
}

}  // namespace vyr
