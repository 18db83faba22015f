/*
 * Turns the application's callbacks into process-wide HTTP settings, the one window with its
 * container, and posts on the default notification center. The constructor already asks for the
 * current platform, so one must be installed before an AppDelegate is made.
 */
#include "app/AppDelegate.h"

#include "app/MainViewController.h"
#include "host/NotificationCenter.h"
#include "platform/Platform.h"

namespace vyr {

AppDelegate::AppDelegate() {
  auto& app = platform::current().application();
  app.setCookieAcceptPolicy(platform::kCookieAcceptPolicyAlways);
  app.setSharedUrlCache({8388608, 33554432, "nsurlcache"});
}

bool AppDelegate::didFinishLaunching() {
  auto& os = platform::current();
  window = os.application().createWindow(os.device().screenBounds());
  window->setAutoresizesSubviews(true);
  viewController = MainViewController::create();
  // A weak pointer keeps the window's callback from owning the controller; if the controller is
  // gone when it runs, viewDidLoad is skipped.
  std::weak_ptr<VYRViewController> vc = viewController;
  window->setRootView(viewController->view(), [vc] {
    if (auto c = vc.lock()) c->viewDidLoad();
  });
  window->makeKeyAndVisible();
  return true;
}

bool AppDelegate::openUrl(const std::optional<Url>& url) {
  // False means nothing was posted; true says only that the post was made, not that an observer
  // handled it.
  if (!url) return false;
  NotificationCenter::defaultCenter().post(notifications::kPluginHandleOpenURL, *url);
  return true;
}

void AppDelegate::didReceiveLocalNotification(const std::any& notification) {
  NotificationCenter::defaultCenter().post(notifications::kLocal, notification);
}

std::string deviceTokenText(const Bytes& token) {
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (auto b : token) {
    // High half first, and a leading zero stays: 0x0a gives "0a".
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  return text;
}

void AppDelegate::didRegisterForRemoteNotifications(const Bytes& deviceToken) {
  NotificationCenter::defaultCenter().post(notifications::kRemote, deviceTokenText(deviceToken));
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const std::any& error) {
  NotificationCenter::defaultCenter().post(notifications::kRemoteError, error);
}

void AppDelegate::didReceiveMemoryWarning() { platform::current().application().removeAllCachedResponses(); }

}  // namespace vyr
