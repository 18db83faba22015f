#include "plugins/accelerometer/VYRAccelerometer.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace vyr {
namespace {
constexpr double kGravity = -9.81;  // units of gravity to m/s², every axis turned round
}  // namespace

const VYRPlugin::ActionTable& VYRAccelerometer::actions() const {
  static const ActionTable table =
      makeActions<VYRAccelerometer>({{"start", &VYRAccelerometer::start}, {"stop", &VYRAccelerometer::stop}});
  return table;
}

VYRAccelerometer::~VYRAccelerometer() { stop(); }

void VYRAccelerometer::start(const VYRInvokedUrlCommand& command) {
  // The earlier stream's caller hears that its stream is over, so that the page lets it go.
  if (isRunning && callbackId != command.callbackId()) endReplacedStream();
  callbackId = command.callbackId();
  if (!motionManager_) motionManager_ = platform::current().motionServices().createMotionManager();
  if (!motionManager_->isAccelerometerAvailable()) {
    logLine("Running in Simulator? All gyro tests will fail.");
    commandDelegate()->sendPluginResult(
        *VYRPluginResult::messageAsString(VYRCommandStatus::InvalidAction, "Error. Accelerometer Not Available."), callbackId);
    return;
  }
  motionManager_->setAccelerometerUpdateInterval(kMinimumUpdateInterval);
  std::weak_ptr<VYRAccelerometer> self = weak_from_this();
  motionManager_->startAccelerometerUpdates([self](const platform::Acceleration& sample) {
    auto me = self.lock();
    if (!me) return;
    me->x = sample.x;
    me->y = sample.y;
    me->z = sample.z;
    me->timestamp = platform::millisecondsSince1970(platform::current().clock().now());
    me->returnAccelInfo();
  });
  isRunning = true;
}

void VYRAccelerometer::stop(const VYRInvokedUrlCommand&) { stop(); }

// A stream that got no sample yet ends without one: no reading is made up for it.
void VYRAccelerometer::stop() {
  if (motionManager_ && motionManager_->isAccelerometerAvailable()) motionManager_->stopAccelerometerUpdates();
  isRunning = false;
}

void VYRAccelerometer::endReplacedStream() {
  auto delegate = commandDelegate();
  if (!delegate) return;
  delegate->sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::Error, "Error. Accelerometer stream replaced by a new start."),
                             callbackId);
}

void VYRAccelerometer::returnAccelInfo() {
  // + 0.0 turns a still axis's -0 into the 0 a page expects to read.
  auto result = VYRPluginResult::messageAsDictionary(VYRCommandStatus::Ok, Object{{"x", x * kGravity + 0.0},
                                                                                   {"y", y * kGravity + 0.0},
                                                                                   {"z", z * kGravity + 0.0},
                                                                                   {"timestamp", timestamp}});
  result->setKeepCallbackAsBool(true);
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(*result, callbackId);
}

}  // namespace vyr
