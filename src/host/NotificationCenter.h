#pragma once
// The host's notification centre: observers by name and optional sender; posting is
// synchronous, every observer running in subscription order before `post` returns.
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vyr {

struct Notification {
  std::string name;
  std::any object;             // what the notification carries (a URL, a text, a web view...)
  const void* sender = nullptr;  // the identity observers may filter on
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // `sender` nullptr observes the name from any sender.
  void addObserver(const void* observer, std::string name, const void* sender, Handler handler);
  // Removes every subscription of the observer; safe while a post is delivering.
  void removeObserver(const void* observer);
  void post(const std::string& name, std::any object = {}, const void* sender = nullptr);

 private:
  struct Subscription {
    const void* observer;
    std::string name;
    const void* sender;
    Handler handler;
    bool active = true;
  };
  std::mutex mutex_;
  std::vector<std::shared_ptr<Subscription>> subscriptions_;
};

// Names of the application's notifications that the host and the services observe.
namespace notifications {
inline constexpr const char* kPageDidLoad = "VYRPageDidLoadNotification";
inline constexpr const char* kPluginHandleOpenURL = "VYRPluginHandleOpenURLNotification";
inline constexpr const char* kPluginReset = "VYRPluginResetNotification";
// The first page failed to load and no error page follows (object: the web view).
inline constexpr const char* kStartPageDidFail = "VYRStartPageDidFailNotification";
inline constexpr const char* kLocal = "VYRLocalNotification";
inline constexpr const char* kRemote = "VYRRemoteNotification";
inline constexpr const char* kRemoteError = "VYRRemoteNotificationError";
inline constexpr const char* kAppWillTerminate = "UIApplicationWillTerminateNotification";
inline constexpr const char* kAppWillResignActive = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kAppDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kAppWillEnterForeground = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kAppDidEnterBackground = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kAppDidReceiveMemoryWarning = "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* kLocaleDidChange = "NSCurrentLocaleDidChangeNotification";
// Their object is the keyboard's end frame (platform::Rect, screen coordinates) when it shows.
inline constexpr const char* kKeyboardWillShow = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardWillHide = "UIKeyboardWillHideNotification";
}  // namespace notifications

}  // namespace vyr
