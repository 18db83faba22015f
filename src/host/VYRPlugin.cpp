/*
 * Gives services their shared base behaviour and keeps the table that builds them by class name.
 * Construction subscribes a service to application and web view notifications, and destruction
 * ends those subscriptions. Results travel back to the page as scripts run through the command
 * delegate, while writeJavascript goes straight to the web view.
 */
#include "host/VYRPlugin.h"

#include "host/ApplicationEvents.h"
#include "host/VYRCommandDelegateImpl.h"
#include "host/VYRPluginResult.h"
#include "platform/Fatal.h"
#include "platform/Log.h"

namespace vyr {

VYRPlugin::VYRPlugin(const std::shared_ptr<platform::WebView>& webView) {
  auto& center = NotificationCenter::defaultCenter();
  // The handlers capture a bare this, so they must not outlive the object; the destructor removes
  // them all by the same observer key.
  center.addObserver(this, notifications::kAppWillTerminate, nullptr, [this](const Notification&) { onAppTerminate(); });
  center.addObserver(this, notifications::kAppDidReceiveMemoryWarning, nullptr, [this](const Notification&) { onMemoryWarning(); });
  center.addObserver(this, notifications::kPluginHandleOpenURL, nullptr, [this](const Notification& n) { handleOpenURL(n); });
  // Only resets of this service's own web view concern it.
  center.addObserver(this, notifications::kPluginReset, webView.get(), [this](const Notification&) { onReset(); });
  webView_ = webView;
}

VYRPlugin::VYRPlugin(const std::shared_ptr<platform::WebView>& webView, const Object& /*settings*/)
    : VYRPlugin(webView) {}

VYRPlugin::~VYRPlugin() { NotificationCenter::defaultCenter().removeObserver(this); }

const VYRPlugin::ActionTable& VYRPlugin::actions() const {
  // Static because callers get a reference, which must stay valid after the return.
  static const ActionTable none;
  return none;
}

void VYRPlugin::handleOpenURL(const Notification&) {}

// False raises no objection; an override that returns true stops the navigation, as GuardService
// does for paths ending in "/veto".
bool VYRPlugin::shouldOverrideLoadWithRequest(const platform::UrlRequestPtr&, platform::NavigationType) { return false; }

// Drops the links to the container but not the subscriptions, so notifications can still arrive
// until destruction.
void VYRPlugin::dispose() {
  viewController_.reset();
  commandDelegate_.reset();
  webView_.reset();
}

platform::ApplicationDelegate* VYRPlugin::appDelegate() const { return ApplicationEvents::applicationDelegate(); }

std::string VYRPlugin::writeJavascript(const std::string& js) {
  auto w = webView();
  // An empty string also comes back when there is no web view.
  return w ? w->evaluateScript(js) : std::string();
}

// The identifier goes into a script between quotes: it passes the same check as every result.
std::string VYRPlugin::success(const VYRPluginResult& result, const std::string& callbackId) {
  if (!VYRCommandDelegateImpl::isValidCallbackId(callbackId)) {
    logLine("Invalid callback id received by success");
    return "";
  }
  // The returned string is empty on every path; the script reaches the page only through the
  // delegate, and without one the result is dropped.
  if (auto d = commandDelegate()) d->evalJs(result.toSuccessCallbackString(callbackId));
  return "";
}

std::string VYRPlugin::error(const VYRPluginResult& result, const std::string& callbackId) {
  if (!VYRCommandDelegateImpl::isValidCallbackId(callbackId)) {
    logLine("Invalid callback id received by error");
    return "";
  }
  if (auto d = commandDelegate()) d->evalJs(result.toErrorCallbackString(callbackId));
  return "";
}

VYRServiceRegistry& VYRServiceRegistry::shared() {
  // Built on first use, so other source files can register during their static initialisation.
  static VYRServiceRegistry registry;
  return registry;
}

void VYRServiceRegistry::add(std::string className, std::type_index type, Factory factory) {
  // Adding the same name and type again keeps the first factory; the same name with another type
  // is fatal.
  auto [it, added] = entries_.try_emplace(std::move(className), Entry{type, std::move(factory)});
  if (!added && it->second.type != type)
    platform::fatalAssertion("The service class name '" + it->first +
                             "' is registered twice, by two different classes; each service needs a class name of its own.");
}

std::shared_ptr<VYRPlugin> VYRServiceRegistry::create(const std::string& className,
                                                       const std::shared_ptr<platform::WebView>& webView) const {
  auto it = entries_.find(className);
  // An unregistered name yields null, which callers must check.
  return it == entries_.end() ? nullptr : it->second.factory(webView);
}

}  // namespace vyr
