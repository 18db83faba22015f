/*
 * Reads headings from a D-Bus proxy object whose cached properties follow the service's change
 * signals. Starting claims the compass, connects to the property changes and reports the cached
 * heading at once; each later change runs the same report, which drops turns smaller than the
 * filter. The handler id in changed_ also marks that the claim is held, so a repeated start or
 * stop does nothing.
 */
#include "backends/gtk/window/SensorProxyCompass.h"

#include <gio/gio.h>

#include <cmath>
#include <optional>
#include <string>

#include "backends/gtk/window/GtkMainLoop.h"
#include "platform/Location.h"

namespace vyr::gtk {
namespace {

constexpr const char* kProxyName = "net.hadess.SensorProxy";
constexpr const char* kCompassPath = "/net/hadess/SensorProxy/Compass";
constexpr const char* kCompassInterface = "net.hadess.SensorProxy.Compass";
constexpr int kCallWaitMilliseconds = 2000;

// The smaller angle between two headings, in degrees.
double angleBetween(double a, double b) {
  // Headings wrap at 360: 120 and 359 differ by 239, which is over 180, so the result is 360 - 239
  // = 121.
  double difference = std::fmod(std::fabs(a - b), 360.0);
  return difference > 180 ? 360 - difference : difference;
}

class SensorProxyCompass : public platform::HeadingSource {
 public:
  SensorProxyCompass() {
    // With auto-start off, creating the proxy does not launch the service. The properties are
    // loaded during this call, so HasCompass can be read from the cache right after it. proxy_
    // stays null when the bus cannot be reached.
    proxy_ = g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, kProxyName, kCompassPath,
                                           kCompassInterface, nullptr, nullptr);
  }
  ~SensorProxyCompass() override {
    stopUpdatingHeading();
    g_clear_object(&proxy_);
  }

  bool headingAvailable() override {
    // Whether a claim is allowed can only be learned by trying one. hasCompass() goes first
    // because it is also the check for a null proxy, which call() does not make. The answer, yes
    // or no, is kept for the life of the object.
    if (!available_) available_ = hasCompass() && claimAndRelease();
    return *available_;
  }
  void setDelegate(std::weak_ptr<platform::HeadingSourceDelegate> delegate) override { delegate_ = std::move(delegate); }
  // The proxy's heading is the device's, whatever the interface shows.
  void setHeadingOrientation(long) override {}
  void setHeadingFilter(double degrees) override { filter_ = degrees; }
  void startUpdatingHeading() override {
    if (changed_) return;
    std::string why;
    // Without a proxy the delegate still gets the error, only with an empty reason.
    if (!proxy_ || !call("ClaimCompass", why)) {
      fail(why);
      return;
    }
    // The handler carries a raw this, so it must be disconnected before the object goes; the
    // destructor does so through stopUpdatingHeading().
    changed_ = g_signal_connect(proxy_, "g-properties-changed", G_CALLBACK(+[](GDBusProxy*, GVariant*, GStrv, gpointer self) {
                                  static_cast<SensorProxyCompass*>(self)->report();
                                }),
                                this);
    // With a filter set, a restart at an unchanged heading would otherwise be dropped, and the
    // delegate would hear nothing until the device turned.
    lastReported_.reset();
    report();
  }
  void stopUpdatingHeading() override {
    if (!changed_) return;
    g_signal_handler_disconnect(proxy_, changed_);
    changed_ = 0;
    std::string why;
    call("ReleaseCompass", why);
  }

 private:
  bool hasCompass() const {
    GVariant* has = proxy_ ? g_dbus_proxy_get_cached_property(proxy_, "HasCompass") : nullptr;
    bool yes = has && g_variant_get_boolean(has);
    if (has) g_variant_unref(has);
    return yes;
  }
  bool claimAndRelease() {
    std::string why;
    if (!call("ClaimCompass", why)) return false;
    call("ReleaseCompass", why);
    return true;
  }
  bool call(const char* method, std::string& why) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_proxy_call_sync(proxy_, method, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallWaitMilliseconds, nullptr, &error);
    if (error) why = error->message;
    g_clear_error(&error);
    if (reply) g_variant_unref(reply);
    return reply != nullptr;
  }
  void report() {
    GVariant* value = g_dbus_proxy_get_cached_property(proxy_, "CompassHeading");
    if (!value) return;
    double degrees = g_variant_get_double(value);
    g_variant_unref(value);
    // The comparison is with the last heading delivered, not the last one seen, so slow turns add
    // up: with a filter of 5 after 90, 93 is dropped and 95 passes. A filter of 0 drops nothing.
    if (lastReported_ && angleBetween(degrees, *lastReported_) < filter_) return;
    lastReported_ = degrees;
    // The proxy gives neither a true heading nor an accuracy.
    platform::Heading heading{degrees, -1, -1, GtkClock().now()};
    if (auto delegate = delegate_.lock()) delegate->headingSource(*this, heading);
  }
  void fail(const std::string& why) {
    if (auto delegate = delegate_.lock())
      delegate->headingSource(*this, platform::Error{"kCLErrorDomain", platform::kLocationErrorHeadingFailure,
                                                     "The heading could not be determined.", {}, why});
  }

  GDBusProxy* proxy_ = nullptr;
  gulong changed_ = 0;
  std::optional<bool> available_;
  double filter_ = 0;
  std::optional<double> lastReported_;
  std::weak_ptr<platform::HeadingSourceDelegate> delegate_;
};

}  // namespace

std::shared_ptr<platform::HeadingSource> SensorProxyHeadingServices::createHeadingSource() {
  return std::make_shared<SensorProxyCompass>();
}

}  // namespace vyr::gtk
