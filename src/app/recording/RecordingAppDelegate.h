#pragma once
// The application's events as a recording run sees them: each is written to the session's
// scenario before it goes on to the host (launch, background and foreground, termination,
// memory warnings, opened URLs), and so are the keyboard's notifications and the taps on the
// status bar.
#include <memory>

#include "platform/Application.h"

namespace vyr {

class SessionRecorder;

class RecordingAppDelegate : public platform::ApplicationDelegate, public platform::StatusBarObserver {
 public:
  // Observes the keyboard's notifications until it goes.
  RecordingAppDelegate(platform::ApplicationDelegate& inner, std::shared_ptr<SessionRecorder> recorder);
  ~RecordingAppDelegate() override;

  bool didFinishLaunching() override;
  bool openUrl(const std::optional<Url>& url) override;
  void didReceiveLocalNotification(const std::any& notification) override { inner_.didReceiveLocalNotification(notification); }
  void didRegisterForRemoteNotifications(const Bytes& deviceToken) override { inner_.didRegisterForRemoteNotifications(deviceToken); }
  void didFailToRegisterForRemoteNotifications(const std::any& error) override {
    inner_.didFailToRegisterForRemoteNotifications(error);
  }
  int supportedInterfaceOrientationsForWindow() override { return inner_.supportedInterfaceOrientationsForWindow(); }
  void didReceiveMemoryWarning() override;
  void willResignActive() override { inner_.willResignActive(); }
  void didEnterBackground() override;
  void willEnterForeground() override;
  void didBecomeActive() override { inner_.didBecomeActive(); }
  void willTerminate() override;

  // platform::StatusBarObserver: the page's own hiding of the bar is its command, not an event.
  void statusBarHiddenChanged(bool) override {}
  void statusBarTapped() override;

 private:
  platform::ApplicationDelegate& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
};

}  // namespace vyr
