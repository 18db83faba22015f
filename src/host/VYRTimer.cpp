/*
 * Keeps running timers in a table under their lower-cased names. A start stores an item with the
 * clock's reading; a stop sets the end, lets the item log its duration and drops it. Changes to
 * the table assert the main thread, which is why it has no lock.
 */
#include "host/VYRTimer.h"

#include "base/Text.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {

namespace {
double now() { return vyr::platform::current().clock().now(); }
}  // namespace

VYRTimer& VYRTimer::sharedInstance() {
  static VYRTimer* instance = new VYRTimer();  // kept until the process ends
  return *instance;
}

void VYRTimer::start(std::string_view name) { sharedInstance().add(name); }
void VYRTimer::stop(std::string_view name) { sharedInstance().remove(name); }
void VYRTimer::clearAll() { sharedInstance().removeAll(); }

void VYRTimer::add(std::string_view name) {
  platform::assertMainThread();
  std::string key = vyr::toLower(name);
  if (_items.contains(key)) {
    vyr::logLine("Timer called '%@' already exists.", {name});
    return;
  }
  _items.emplace(std::move(key), VYRTimerItem(std::string(name), now()));
}

void VYRTimer::remove(std::string_view name) {
  platform::assertMainThread();
  auto it = _items.find(vyr::toLower(name));
  if (it == _items.end()) {
    vyr::logLine("Timer called '%@' does not exist.", {name});
    return;
  }
  // The end must be set before logging, and erasing comes last because it destroys the item.
  it->second.setEnded(now());
  it->second.log();
  _items.erase(it);
}

void VYRTimer::removeAll() {
  platform::assertMainThread();
  _items.clear();
}

}  // namespace vyr
