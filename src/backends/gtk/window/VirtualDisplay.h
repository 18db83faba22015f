#pragma once
// A virtual X display (Xvfb) of the program's own, for runs on a machine without a display.
#include <memory>
#include <string>

#include "base/Expected.h"

namespace vyr::gtk {

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display number and points DISPLAY at it; fails with the reason when
  // it cannot.
  static Expected<std::unique_ptr<VirtualDisplay>> start(int width, int height);
  VirtualDisplay(int pid, std::string name) : pid_(pid), name_(std::move(name)) {}
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay();
  const std::string& name() const { return name_; }

 private:
  int pid_;
  std::string name_;
};

// Whether the environment names a display that GTK can open.
bool displayNamed();

}  // namespace vyr::gtk
