#pragma once
// The desktop's low-memory warnings, from GIO's memory monitor, watched on a thread of its own:
// making the monitor may wait on D-Bus (a desktop portal slow to start, or one that never
// answers), and nothing at launch waits for it. A monitor that is not there within a bound is
// logged once; the warnings come whenever it is.
#include <functional>
#include <memory>

namespace vyr::gtk {

class GtkRunLoop;

class MemoryWarnings {
 public:
  // `onWarning` runs on the main thread, through `loop`.
  MemoryWarnings(GtkRunLoop& loop, std::function<void()> onWarning);
  MemoryWarnings(const MemoryWarnings&) = delete;
  MemoryWarnings& operator=(const MemoryWarnings&) = delete;
  // Ends the watch without waiting for a monitor still being made.
  ~MemoryWarnings();

  struct Watch;

 private:
  std::shared_ptr<Watch> watch_;
};

}  // namespace vyr::gtk
