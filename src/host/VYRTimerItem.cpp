/*
 * Logs a timer's elapsed time, turning seconds into milliseconds: 0.125 gives 125.000000ms.
 */
#include "host/VYRTimerItem.h"

#include "platform/Platform.h"

namespace vyr {

void VYRTimerItem::log() const {
  double end = _ended ? *_ended : vyr::platform::current().clock().now();
  vyr::logLine("[VYRTimer][%@] %fms", {_name, (end - _started) * 1000.0});
}

}  // namespace vyr
