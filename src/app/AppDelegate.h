#pragma once
// The application's delegate: process-wide HTTP state, the window and the one container.
#include <memory>

#include "platform/Application.h"

namespace vyr {

class VYRViewController;

class AppDelegate : public platform::ApplicationDelegate {
 public:
  AppDelegate();  // init: cookie policy and shared URL cache, before any web content exists

  bool didFinishLaunching() override;
  bool openUrl(const std::optional<Url>& url) override;
  void didReceiveLocalNotification(const std::any& notification) override;
  void didRegisterForRemoteNotifications(const Bytes& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(const std::any& error) override;
  int supportedInterfaceOrientationsForWindow() override { return 30; }
  void didReceiveMemoryWarning() override;
  void willResignActive() override {}
  void didEnterBackground() override {}
  void willEnterForeground() override {}
  void didBecomeActive() override {}
  void willTerminate() override {}

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<VYRViewController> viewController;
};

// The device token as lower-case hexadecimal digits, two per byte, no separators.
std::string deviceTokenText(const Bytes& token);

}  // namespace vyr
