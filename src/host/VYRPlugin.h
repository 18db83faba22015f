#pragma once
// The base of every service the page can call.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "host/NotificationCenter.h"
#include "platform/Application.h"
#include "platform/UrlRequest.h"
#include "platform/WebView.h"

namespace vyr {

class VYRCommandDelegate;
class VYRInvokedUrlCommand;
class VYRPluginResult;
class VYRViewController;

class VYRPlugin {
 public:
  using Action = std::function<void(VYRPlugin&, const VYRInvokedUrlCommand&)>;
  using ActionTable = std::map<std::string, Action, std::less<>>;

  // initWithWebView: subscribes to the notifications every service hears, then keeps the web view.
  explicit VYRPlugin(const std::shared_ptr<platform::WebView>& webView);
  // initWithWebView settings: the same; the settings are not used.
  VYRPlugin(const std::shared_ptr<platform::WebView>& webView, const Object& settings);
  virtual ~VYRPlugin();
  VYRPlugin(const VYRPlugin&) = delete;
  VYRPlugin& operator=(const VYRPlugin&) = delete;

  // The class name under which the service is registered.
  virtual std::string className() const = 0;
  // The actions the page may call, by their exact names.
  virtual const ActionTable& actions() const;

  virtual void pluginInitialize() {}
  virtual void onReset() {}
  virtual void onAppTerminate() {}
  virtual void onMemoryWarning() {}
  virtual void handleOpenURL(const Notification& notification);
  // True stops the navigation; the base lets every navigation through.
  virtual bool shouldOverrideLoadWithRequest(const platform::UrlRequestPtr& request, platform::NavigationType type);
  virtual void dispose();

  // Evaluates script directly in the web view, now, and gives its value.
  std::string writeJavascript(const std::string& js);
  // The application's delegate object.
  platform::ApplicationDelegate* appDelegate() const;
  std::string success(const VYRPluginResult& result, const std::string& callbackId);
  std::string error(const VYRPluginResult& result, const std::string& callbackId);

  std::shared_ptr<platform::WebView> webView() const { return webView_.lock(); }
  std::shared_ptr<VYRViewController> viewController() const { return viewController_.lock(); }
  std::shared_ptr<VYRCommandDelegate> commandDelegate() const { return commandDelegate_.lock(); }
  void setViewController(std::weak_ptr<VYRViewController> vc) { viewController_ = std::move(vc); }
  void setCommandDelegate(std::weak_ptr<VYRCommandDelegate> d) { commandDelegate_ = std::move(d); }
  bool hasPendingOperation = false;

 protected:
  // Builds an action table from member functions of the derived service.
  template <class Service>
  static ActionTable makeActions(
      std::initializer_list<std::pair<const char*, void (Service::*)(const VYRInvokedUrlCommand&)>> entries) {
    ActionTable table;
    for (const auto& entry : entries) {
      auto member = entry.second;
      table.emplace(entry.first, [member](VYRPlugin& p, const VYRInvokedUrlCommand& c) { (static_cast<Service&>(p).*member)(c); });
    }
    return table;
  }

 private:
  std::weak_ptr<platform::WebView> webView_;
  std::weak_ptr<VYRViewController> viewController_;
  std::weak_ptr<VYRCommandDelegate> commandDelegate_;
};

// Class name → factory for the service classes the container may create by name. A class name
// names one class: entering the same class again changes nothing, entering another class under
// a name already taken (an app's service named like a built-in one, or two of the app's) is a
// fatal error naming the class.
class VYRServiceRegistry {
 public:
  using Factory = std::function<std::shared_ptr<VYRPlugin>(const std::shared_ptr<platform::WebView>&)>;
  static VYRServiceRegistry& shared();
  // A new instance of the class of exactly that name, or nullptr when there is none.
  std::shared_ptr<VYRPlugin> create(const std::string& className, const std::shared_ptr<platform::WebView>& webView) const;

  template <class Service>
  void add(std::string className) {
    add(std::move(className), typeid(Service),
        [](const std::shared_ptr<platform::WebView>& w) { return std::make_shared<Service>(w); });
  }

 private:
  struct Entry {
    std::type_index type;
    Factory factory;
  };
  void add(std::string className, std::type_index type, Factory factory);
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace vyr
