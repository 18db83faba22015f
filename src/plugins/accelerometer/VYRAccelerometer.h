#pragma once
// Streams the device's acceleration to the page: after `start`, every sample goes to that
// command's callback (kept alive) until `stop`. One stream per service; a new `start` takes
// the place of the old one.
#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"
#include "host/VYRPlugin.h"
#include "platform/Motion.h"

namespace vyr {

class VYRAccelerometer : public VYRPlugin, public std::enable_shared_from_this<VYRAccelerometer> {
 public:
  using VYRPlugin::VYRPlugin;
  ~VYRAccelerometer() override;
  std::string className() const override { return "VYRAccelerometer"; }
  const ActionTable& actions() const override;

  void start(const VYRInvokedUrlCommand& command);
  void stop(const VYRInvokedUrlCommand& command);
  void onReset() override { stop(); }

  void stop();
  void returnAccelInfo();

  // The fastest the page is sent samples: a rate of "as fast as possible" is a busy loop.
  static constexpr double kMinimumUpdateInterval = 0.01;

  std::optional<std::string> callbackId;
  bool isRunning = false;
  double x = 0, y = 0, z = 0;  // the last sample, in units of gravity
  double timestamp = 0;  // milliseconds since 1970 when the last sample was handled

 private:
  // Ends the earlier caller's callback on the page with an error.
  void endReplacedStream();
  std::shared_ptr<platform::MotionManager> motionManager_;
};

}  // namespace vyr
