#include "backends/gtk/window/GtkSensors.h"

#include <gio/gio.h>

namespace vyr::gtk {
namespace {

class NoHeadingSource : public platform::HeadingSource {
 public:
  bool headingAvailable() override { return false; }
  void setDelegate(std::weak_ptr<platform::HeadingSourceDelegate>) override {}
  void setHeadingOrientation(long) override {}
  void setHeadingFilter(double) override {}
  void startUpdatingHeading() override {}
  void stopUpdatingHeading() override {}
};

class NoMotionManager : public platform::MotionManager {
 public:
  bool isAccelerometerAvailable() override { return false; }
  void setAccelerometerUpdateInterval(double) override {}
  void startAccelerometerUpdates(AccelerometerHandler) override {}
  void stopAccelerometerUpdates() override {}
};

class NetworkMonitorWatcher : public platform::ReachabilityWatcher {
 public:
  NetworkMonitorWatcher() : monitor_(G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()))) {}
  ~NetworkMonitorWatcher() override {
    stopNotifier();
    g_object_unref(monitor_);
  }
  std::optional<std::uint32_t> flags() override {
    return g_network_monitor_get_network_available(monitor_) ? platform::reachability::kReachable : 0;
  }
  bool startNotifier(std::function<void()> changed) override {
    stopNotifier();
    changed_ = std::move(changed);
    handler_ = g_signal_connect(monitor_, "network-changed", G_CALLBACK(+[](GNetworkMonitor*, gboolean, gpointer data) {
                                  auto* self = static_cast<NetworkMonitorWatcher*>(data);
                                  if (self->changed_) self->changed_();
                                }),
                                this);
    return handler_ != 0;
  }
  void stopNotifier() override {
    if (handler_) g_signal_handler_disconnect(monitor_, handler_);
    handler_ = 0;
    changed_ = nullptr;
  }

 private:
  GNetworkMonitor* monitor_;
  gulong handler_ = 0;
  std::function<void()> changed_;
};

}  // namespace

std::shared_ptr<platform::HeadingSource> GtkHeadingServices::createHeadingSource() { return std::make_shared<NoHeadingSource>(); }

std::shared_ptr<platform::MotionManager> GtkMotionServices::createMotionManager() { return std::make_shared<NoMotionManager>(); }

std::shared_ptr<platform::ReachabilityWatcher> GtkReachabilityServices::reachabilityForInternetConnection() {
  return std::make_shared<NetworkMonitorWatcher>();
}

}  // namespace vyr::gtk
