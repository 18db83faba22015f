/*
 * Passes application events to one delegate and announces many of them through the default
 * notification center. Where an event does both, the delegate is called first, so observers run
 * after it has finished. The delegate of the most recently built instance can also be reached
 * through a static accessor, backed by a global pointer that owns nothing.
 */
#include "host/ApplicationEvents.h"

#include "host/NotificationCenter.h"

namespace vyr {
namespace {
platform::ApplicationDelegate* gDelegate = nullptr;
void post(const char* name) { NotificationCenter::defaultCenter().post(name); }
}  // namespace

ApplicationEvents::ApplicationEvents(std::shared_ptr<platform::ApplicationDelegate> delegate) : delegate_(std::move(delegate)) {
  // Reads the member because the parameter has been moved from and is empty by now. The forwarding
  // methods call through the delegate without a check, so it must not be null.
  gDelegate = delegate_.get();
}

ApplicationEvents::~ApplicationEvents() {
  // Clears the pointer only if it is still this instance's delegate. If A is built, then B with
  // another delegate, destroying A leaves B's in place.
  if (gDelegate == delegate_.get()) gDelegate = nullptr;
}

// Null before the first instance is built and after the current one is destroyed, so callers must
// check.
platform::ApplicationDelegate* ApplicationEvents::applicationDelegate() { return gDelegate; }

bool ApplicationEvents::didFinishLaunching() { return delegate_->didFinishLaunching(); }
bool ApplicationEvents::openUrl(const std::optional<Url>& url) { return delegate_->openUrl(url); }
void ApplicationEvents::didReceiveLocalNotification(const std::any& n) { delegate_->didReceiveLocalNotification(n); }
void ApplicationEvents::didRegisterForRemoteNotifications(const Bytes& token) { delegate_->didRegisterForRemoteNotifications(token); }
void ApplicationEvents::didFailToRegisterForRemoteNotifications(const std::any& e) { delegate_->didFailToRegisterForRemoteNotifications(e); }
int ApplicationEvents::supportedInterfaceOrientationsForWindow() { return delegate_->supportedInterfaceOrientationsForWindow(); }

void ApplicationEvents::didReceiveMemoryWarning() {
  delegate_->didReceiveMemoryWarning();
  post(notifications::kAppDidReceiveMemoryWarning);
}

void ApplicationEvents::keyboardWillShow(platform::Rect endFrame) {
  // Keyboard events skip the delegate; the end frame travels as the notification's payload.
  NotificationCenter::defaultCenter().post(notifications::kKeyboardWillShow, endFrame);
}

void ApplicationEvents::keyboardWillHide() { post(notifications::kKeyboardWillHide); }

void ApplicationEvents::willResignActive() {
  delegate_->willResignActive();
  post(notifications::kAppWillResignActive);
}

void ApplicationEvents::didEnterBackground() {
  delegate_->didEnterBackground();
  post(notifications::kAppDidEnterBackground);
}

void ApplicationEvents::willEnterForeground() {
  delegate_->willEnterForeground();
  post(notifications::kAppWillEnterForeground);
}

void ApplicationEvents::didBecomeActive() {
  delegate_->didBecomeActive();
  post(notifications::kAppDidBecomeActive);
}

void ApplicationEvents::willTerminate() {
  delegate_->willTerminate();
  post(notifications::kAppWillTerminate);
}

}  // namespace vyr
