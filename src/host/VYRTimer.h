#pragma once
// Named timers that write how long a phase took to the log. Names are compared lower-cased.
// One process-wide instance behind the class operations; its table is main-thread state.
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/VYRTimerItem.h"

namespace vyr {

class VYRTimer {
 public:
  // Created on first use, exactly once even if first used from several threads.
  static VYRTimer& sharedInstance();
  static void start(std::string_view name);
  static void stop(std::string_view name);
  static void clearAll();

  // Starts a timer; a name already running keeps its first start time.
  void add(std::string_view name);
  // Stops a running timer and logs its duration.
  void remove(std::string_view name);
  // Forgets every running timer without logging.
  void removeAll();

 private:
  VYRTimer() { _items.reserve(6); }

  std::unordered_map<std::string, VYRTimerItem> _items;  // running timers by lower-cased name
};

}  // namespace vyr
