#pragma once
// Delivers the platform's application events: first to the application's delegate, then as
// the application notifications that the container and the services observe.
#include <memory>

#include "platform/Application.h"

namespace vyr {

class ApplicationEvents : public platform::ApplicationDelegate {
 public:
  explicit ApplicationEvents(std::shared_ptr<platform::ApplicationDelegate> delegate);
  // The application's own delegate object, while events are delivered through one.
  static platform::ApplicationDelegate* applicationDelegate();
  ~ApplicationEvents() override;

  bool didFinishLaunching() override;
  bool openUrl(const std::optional<Url>& url) override;
  void didReceiveLocalNotification(const std::any& notification) override;
  void didRegisterForRemoteNotifications(const Bytes& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(const std::any& error) override;
  int supportedInterfaceOrientationsForWindow() override;
  void didReceiveMemoryWarning() override;
  void willResignActive() override;
  void didEnterBackground() override;
  void willEnterForeground() override;
  void didBecomeActive() override;
  void willTerminate() override;
  // The on-screen keyboard is about to appear, ending at `endFrame` (screen coordinates), or
  // about to go: notifications only, no delegate event.
  void keyboardWillShow(platform::Rect endFrame);
  void keyboardWillHide();

 private:
  std::shared_ptr<platform::ApplicationDelegate> delegate_;
};

}  // namespace vyr
