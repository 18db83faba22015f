/*
 * Turns the compass readings of iio-sensor-proxy into callbacks on a weakly held delegate. The
 * constructor probes the service first and creates the D-Bus proxy only after an answer, so a null
 * proxy_ means no compass in every later step. Starting claims the compass, subscribes to property
 * changes and reports the cached heading at once; stopping, which the destructor also does, undoes
 * the subscription and the claim. Calls to the service block the caller for a bounded time.
 */
#include "backends/gtk/sensors/SensorProxyCompass.h"

#include <gio/gio.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/sensors/SystemBusProbe.h"
#include "base/Expected.h"
#include "platform/Location.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

constexpr const char* kProxyName = "net.hadess.SensorProxy";
constexpr const char* kCompassPath = "/net/hadess/SensorProxy/Compass";
constexpr const char* kCompassInterface = "net.hadess.SensorProxy.Compass";
constexpr int kCallWaitMilliseconds = 2000;

// The smaller angle between two headings, in degrees.
double angleBetween(double a, double b) {
  // The raw difference can be the long way round: 359 and 10 differ by 349, which is over 180, so
  // the result is 360 - 349 = 11.
  double difference = std::fmod(std::fabs(a - b), 360.0);
  return difference > 180 ? 360 - difference : difference;
}

class SensorProxyCompass : public platform::HeadingSource {
 public:
  SensorProxyCompass() {
    // The proxy's own first call would wait 25 s for a service that does not answer.
    ServiceAnswer answer = probeSystemService(kProxyName, kCompassPath, kCompassInterface, kCallWaitMilliseconds);
    if (answer == ServiceAnswer::Silent) {
      // Shared by all instances, so a silent service is logged once per process however many
      // sources are created.
      static bool told = false;
      if (!std::exchange(told, true)) logLine("iio-sensor-proxy does not answer on the system bus: no heading.");
    }
    if (answer != ServiceAnswer::Answered) return;
    // No error is collected here: a failure leaves proxy_ null, which is handled like an absent
    // service.
    proxy_ = Ref<GDBusProxy>::adopt(g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr,
                                                                 kProxyName, kCompassPath, kCompassInterface, nullptr, nullptr));
  }
  ~SensorProxyCompass() override { stopUpdatingHeading(); }

  bool headingAvailable() override {
    // The first answer, even a negative one, is kept for the life of this object. hasCompass()
    // must come first: it is false for a null proxy_, which claimAndRelease() would go on to use.
    if (!available_) available_ = hasCompass() && claimAndRelease();
    return *available_;
  }
  void setDelegate(std::weak_ptr<platform::HeadingSourceDelegate> delegate) override { delegate_ = std::move(delegate); }
  // The proxy's heading is the device's, whatever the interface shows.
  void setHeadingOrientation(long) override {}
  void setHeadingFilter(double degrees) override { filter_ = degrees; }
  void startUpdatingHeading() override {
    if (updating_) return;
    // A missing proxy becomes a failed result, so it reaches the delegate on the same path as a
    // refused claim.
    auto claimed = proxy_ ? call("ClaimCompass") : Expected<void>(vyr::fail(""));
    if (!claimed) {
      reportFailure(claimed.error());
      return;
    }
    // Set only once the claim has succeeded, so stopUpdatingHeading() never releases a compass
    // that was not claimed.
    updating_ = true;
    changes_.connect<void(GDBusProxy*, GVariant*, GStrv)>(proxy_.get(), "g-properties-changed",
                                                           [this](GDBusProxy*, GVariant*, GStrv) { report(); });
    // Forgetting the previous run's heading lets the first reading through whatever the filter is.
    lastReported_.reset();
    report();
  }
  void stopUpdatingHeading() override {
    if (!updating_) return;
    updating_ = false;
    // The handler captures `this`, so it must be disconnected before the object goes away.
    changes_.disconnectAll();
    (void)call("ReleaseCompass");  // the proxy lets go of a client that goes anyway
  }

 private:
  bool hasCompass() const {
    auto has = proxy_ ? Ref<GVariant>::adopt(g_dbus_proxy_get_cached_property(proxy_.get(), "HasCompass")) : Ref<GVariant>();
    return has && g_variant_get_boolean(has.get());
  }
  bool claimAndRelease() {
    // Only a real claim shows whether the bus policy permits one; it is given back at once because
    // this is just a question.
    if (!call("ClaimCompass")) return false;
    (void)call("ReleaseCompass");
    return true;
  }
  // Needs a non-null proxy_, which callers check beforehand. Any reply counts as success and its
  // content is dropped.
  Expected<void> call(const char* method) {
    GError* error = nullptr;
    auto reply = Ref<GVariant>::adopt(
        g_dbus_proxy_call_sync(proxy_.get(), method, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallWaitMilliseconds, nullptr, &error));
    // The message belongs to the error, so it is copied before the error is freed.
    std::string why = error ? error->message : "";
    g_clear_error(&error);
    if (!reply) return fail(why);
    return {};
  }
  void report() {
    auto value = Ref<GVariant>::adopt(g_dbus_proxy_get_cached_property(proxy_.get(), "CompassHeading"));
    if (!value) return;
    double degrees = g_variant_get_double(value.get());
    // Compares with the last reported heading, not the last one seen, so slow turns add up: with a
    // filter of 5 after 90, a reading of 93 is dropped but 96 is reported. A change equal to the
    // filter passes.
    if (lastReported_ && angleBetween(degrees, *lastReported_) < filter_) return;
    lastReported_ = degrees;
    // The proxy gives neither a true heading nor an accuracy.
    platform::Heading heading{degrees, -1, -1, GtkClock().now()};
    if (auto delegate = delegate_.lock()) delegate->headingSource(*this, heading);
  }
  void reportFailure(const std::string& why) {
    if (auto delegate = delegate_.lock())
      delegate->headingSource(*this, platform::Error{"kCLErrorDomain", platform::kLocationErrorHeadingFailure,
                                                     "The heading could not be determined.", {}, why});
  }

  Ref<GDBusProxy> proxy_;
  bool updating_ = false;
  SignalScope changes_;
  // Empty until headingAvailable() is first asked.
  std::optional<bool> available_;
  // At 0 no reading is held back, since no angle is smaller.
  double filter_ = 0;
  std::optional<double> lastReported_;
  std::weak_ptr<platform::HeadingSourceDelegate> delegate_;
};

}  // namespace

std::shared_ptr<platform::HeadingSource> SensorProxyHeadingServices::createHeadingSource() {
  return std::make_shared<SensorProxyCompass>();
}

}  // namespace vyr::gtk
