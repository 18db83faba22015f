/*
 * Keeps subscriptions in one shared list and delivers each posted notification on the thread that
 * posts it. A post copies the matching subscription pointers under the mutex and then runs the
 * handlers with it released, so a handler may itself subscribe, remove or post. A subscription
 * added by a handler misses the post in progress.
 */
#include "host/NotificationCenter.h"

#include <algorithm>

namespace vyr {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const void* observer, std::string name, const void* sender, Handler handler) {
  std::lock_guard lock(mutex_);
  subscriptions_.push_back(std::make_shared<Subscription>(Subscription{observer, std::move(name), sender, std::move(handler)}));
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard lock(mutex_);
  std::erase_if(subscriptions_, [&](const auto& s) {
    if (s->observer != observer) return false;
    // A post in progress holds its own pointers, so erasing alone would not stop delivery.
    s->active = false;
    return true;
  });
}

void NotificationCenter::post(const std::string& name, std::any object, const void* sender) {
  std::vector<std::shared_ptr<Subscription>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& s : subscriptions_)
      if (s->name == name && (!s->sender || s->sender == sender)) matching.push_back(s);
  }
  Notification n{name, std::move(object), sender};
  for (const auto& s : matching) {
    // An observer removed by an earlier one during this post hears nothing more.
    bool active;
    {
      std::lock_guard lock(mutex_);
      active = s->active;
    }
    if (active) s->handler(n);
  }
}

}  // namespace vyr
