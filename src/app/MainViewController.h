#pragma once
// The application's container and its extension points for service lookup, resource lookup
// and command execution.
#include "host/VYRCommandDelegateImpl.h"
#include "host/VYRCommandQueue.h"
#include "host/VYRViewController.h"

namespace vyr {

class MainViewController : public VYRViewController {
 public:
  static std::shared_ptr<MainViewController> create() { return createAs<MainViewController>(); }
  // The web view's own background shows black wherever the page does not paint.
  void didFinishLoad() override;

 private:
  friend class VYRViewController;
  MainViewController() = default;
};

class MainCommandDelegate : public VYRCommandDelegateImpl {
 public:
  using VYRCommandDelegateImpl::VYRCommandDelegateImpl;
};

class MainCommandQueue : public VYRCommandQueue {
 public:
  using VYRCommandQueue::VYRCommandQueue;
};

}  // namespace vyr
