/*
 * Turns GeoClue clients into location updates for a delegate, and checks beforehand whether
 * GeoClue can be reached at all. A start or a changed setting schedules connect() on the main
 * loop; its asynchronous reply goes to connected(), which watches the client and passes locations
 * on through report(). A timer runs beside the request and ends it when no reply comes. Failures
 * stop the manager and reach the delegate through fail(), while the explanation goes to a
 * LocationReasons object shared by the managers of one services object.
 */
#include "backends/gtk/sensors/GeoClueLocation.h"

#include <geoclue.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/sensors/GeoClueLibrary.h"
#include "base/Format.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

namespace vyr::gtk {
namespace {

// Applies to each bus call separately; locationServicesEnabled() makes up to two of them, so they
// can block for about two seconds together.
constexpr int kNameWaitMilliseconds = 1000;
constexpr const char* kGeoClueName = "org.freedesktop.GeoClue2";

platform::Location locationFrom(const GeoClueLibrary& geoClue, GClueLocation* fix) {
  platform::Location location;
  location.latitude = geoClue.locationGetLatitude(fix);
  location.longitude = geoClue.locationGetLongitude(fix);
  location.horizontalAccuracy = geoClue.locationGetAccuracy(fix);
  // GeoClue's unknown altitude is the most negative double.
  double altitude = geoClue.locationGetAltitude(fix);
  location.altitude = altitude <= -std::numeric_limits<double>::max() ? std::numeric_limits<double>::quiet_NaN() : altitude;
  location.speed = geoClue.locationGetSpeed(fix);
  location.course = geoClue.locationGetHeading(fix);
  if (GVariant* timestamp = geoClue.locationGetTimestamp(fix)) {
    guint64 seconds = 0, microseconds = 0;
    g_variant_get(timestamp, "(tt)", &seconds, &microseconds);
    // A timestamp of (1000, 500000) becomes 1000.5 Unix seconds, then moves to the platform's
    // reference date.
    location.timestamp = static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6 - platform::kReferenceDateUnixSeconds;
  }
  return location;
}

// Must be owned by a shared_ptr, since the idle, timer and reply callbacks get a weak pointer from
// weak_from_this() and do nothing once the manager is gone. At most one start or client is current
// at a time; disconnect() clears it before another is scheduled.
class GeoClueLocationManager : public platform::LocationManager, public std::enable_shared_from_this<GeoClueLocationManager> {
 public:
  GeoClueLocationManager(std::string desktopId, double answerWait, std::shared_ptr<LocationReasons> reasons)
      : desktopId_(std::move(desktopId)), answerWait_(answerWait), reasons_(std::move(reasons)) {}
  ~GeoClueLocationManager() override { disconnect(); }

  void setDesiredAccuracy(double metres) override {
    // Zero and negative values ask for the exact level; 10 metres gives street level. An unchanged
    // level returns early, so a repeated call does not drop a working client.
    auto level = metres <= 0 ? GCLUE_ACCURACY_LEVEL_EXACT : GCLUE_ACCURACY_LEVEL_STREET;
    if (level == level_) return;
    level_ = level;
    restartIfRunning();
  }
  void setDistanceFilter(double metres) override {
    // Rounded to whole metres: 12.6 becomes 13 and 0.4 becomes 0, as do zero and negative filters.
    auto threshold = metres > 0 ? static_cast<guint>(std::lround(metres)) : 0u;
    if (threshold == threshold_) return;
    threshold_ = threshold;
    restartIfRunning();
  }
  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> delegate) override { delegate_ = std::move(delegate); }
  // The agent asks the user when a client starts.
  void requestAlwaysAuthorization() override {}
  void requestWhenInUseAuthorization() override {}
  void startUpdatingLocation() override {
    running_ = true;
    restartIfRunning();
  }
  void stopUpdatingLocation() override {
    // Cleared so that a later change of settings is only stored and does not start a client.
    running_ = false;
    disconnect();
  }

 private:
  using Self = Boxed<std::weak_ptr<GeoClueLocationManager>>;

  // Settings given right after the start join it: the client starts once the caller is done.
  void restartIfRunning() {
    if (!running_) return;
    // Also removes an idle callback still waiting, so a start followed by two changed settings in
    // the same turn schedules three times but creates one client.
    disconnect();
    idle_ = g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer data) -> gboolean {
      if (auto self = Self::of(data).lock()) {
        // The source ends when this returns, so its id is forgotten first; otherwise disconnect()
        // would try to remove a source that no longer exists.
        self->idle_ = 0;
        self->connect();
      }
      return G_SOURCE_REMOVE;
    }, Self::make(weak_from_this()), &Self::free);
  }

  void connect() {
    const auto& geoClue = geoClueLibrary();
    if (!geoClue) {
      reasons_->tell("no library", "Location is unavailable: " + geoClue.error() + ".");
      fail(2, geoClue.error());
      return;
    }
    cancellable_ = Ref<GCancellable>::adopt(g_cancellable_new());
    auto reply = whileAlive(weak_from_this(), [](GeoClueLocationManager& self, GObject*, GAsyncResult* result) {
      GError* error = nullptr;
      auto simple = Ref<GClueSimple>::adopt(geoClueLibrary()->simpleNewWithThresholdsFinish(result, &error));
      // A cancelled request was given up by disconnect() and a newer one may be under way. Passing
      // its reply on would clear the newer request's timer and cancellable.
      if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) self.connected(std::move(simple), error);
      g_clear_error(&error);
    });
    // The 0 is the time threshold, so updates are limited by distance alone.
    geoClue->simpleNewWithThresholds(desktopId_.c_str(), level_, 0, threshold_, cancellable_.get(), reply.callback, reply.data);
    timer_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(answerWait_ * 1000), +[](gpointer data) -> gboolean {
      if (auto self = Self::of(data).lock()) {
        self->timer_ = 0;
        // Cancels the pending request before the failure is told, so a late answer cannot bring up
        // a client after the delegate has heard the error.
        self->disconnect();
        self->reasons_->tell("no agent", format("Location is unavailable: no location agent answered GeoClue within %ld seconds "
                                                "(the desktop session runs none?).", {std::lround(self->answerWait_)}));
        self->fail(platform::kLocationErrorDenied, "No location agent answered");
      }
      return G_SOURCE_REMOVE;
    }, Self::make(weak_from_this()), &Self::free);
  }

  // Takes the reply to a start that was not cancelled. Any answer stops the timer; a null client
  // is reported as denied only for the D-Bus access error, and otherwise with the general code.
  void connected(Ref<GClueSimple> simple, GError* error) {
    clearTimer();
    cancellable_.reset();
    if (!simple) {
      bool denied = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED);
      std::string reason = error ? error->message : "GeoClue did not start";
      if (denied)
        reasons_->tell("refused", "Location is unavailable: GeoClue refused the app " + desktopId_ + " (" + reason +
                                      "); the desktop's location agent decides which apps may locate.");
      else
        reasons_->tell("failed", "Location is unavailable: GeoClue did not start a client (" + reason + ").");
      fail(denied ? platform::kLocationErrorDenied : 2, reason);
      return;
    }
    simple_ = std::move(simple);
    // The handler captures a plain pointer to the manager, which holds because disconnect(), run
    // by the destructor too, removes the handler first.
    notify_.connect<void(GClueSimple*, GParamSpec*)>(simple_.get(), "notify::location", [this](GClueSimple*, GParamSpec*) { report(); });
    // The client may already have a location, for which no change signal would follow.
    report();
  }

  void report() {
    // A client exists only where the library was opened.
    const GeoClueLibrary& geoClue = *geoClueLibrary();
    GClueLocation* fix = simple_ ? geoClue.simpleGetLocation(simple_.get()) : nullptr;
    auto delegate = delegate_.lock();
    if (!fix || !delegate) return;
    auto location = locationFrom(geoClue, fix);
    auto previous = last_;
    // Moves on only when a delegate receives the location. It outlasts stops and restarts, so the
    // first location after a restart still comes with the one before it.
    last_ = location;
    delegate->locationManager(*this, location, previous);
  }

  void fail(long code, const std::string& reason) {
    // Set before the delegate is called, so that a delegate which starts again from inside the
    // callback is not switched off afterwards. Until such a start, changed settings are only
    // stored.
    running_ = false;
    if (auto delegate = delegate_.lock())
      delegate->locationManager(*this, platform::Error{"kCLErrorDomain", code, "The location could not be determined.", {}, reason});
  }

  void clearTimer() {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
  }

  // Drops whatever stage a start has reached: the waiting idle callback, the timer, the request or
  // the client. It can be called repeatedly, and leaves running_ alone because restartIfRunning()
  // relies on it.
  void disconnect() {
    if (idle_) g_source_remove(idle_);
    idle_ = 0;
    clearTimer();
    if (cancellable_) g_cancellable_cancel(cancellable_.get());
    cancellable_.reset();
    notify_.disconnectAll();
    simple_.reset();
  }

  std::string desktopId_;
  double answerWait_;
  std::shared_ptr<LocationReasons> reasons_;
  // This level and the threshold below apply when the setters are not called before the start.
  GClueAccuracyLevel level_ = GCLUE_ACCURACY_LEVEL_STREET;
  guint threshold_ = 10;
  bool running_ = false;
  std::weak_ptr<platform::LocationManagerDelegate> delegate_;
  std::optional<platform::Location> last_;
  // Main loop source ids; 0 means none is waiting.
  guint idle_ = 0, timer_ = 0;
  Ref<GCancellable> cancellable_;
  Ref<GClueSimple> simple_;
  SignalScope notify_;
};

// A call to the bus itself, bounded; none when it fails.
Ref<GVariant> askBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType) {
  return Ref<GVariant>::adopt(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                          method, parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                                          kNameWaitMilliseconds, nullptr, nullptr));
}

bool hasOwner(GDBusConnection* bus) {
  auto reply = askBus(bus, "NameHasOwner", g_variant_new("(s)", kGeoClueName), "(b)");
  gboolean owned = FALSE;
  // Without a reply the name counts as not owned.
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

bool isActivatable(GDBusConnection* bus) {
  auto reply = askBus(bus, "ListActivatableNames", nullptr, "(as)");
  if (!reply) return false;
  GVariantIter* names = nullptr;
  const char* name = nullptr;
  bool found = false;
  // The iterator must be freed here, while each name read with &s points into the reply and must
  // not outlive it.
  g_variant_get(reply.get(), "(as)", &names);
  while (!found && g_variant_iter_next(names, "&s", &name)) found = std::string_view(name) == kGeoClueName;
  g_variant_iter_free(names);
  return found;
}

}  // namespace

LocationReasons::LocationReasons(std::function<void(const std::string&)> write) : write_(std::move(write)) {
  // An empty function would throw when called, so the platform log takes its place.
  if (!write_) write_ = [](const std::string& line) { logLine("%@", {line}); };
}

void LocationReasons::tell(const std::string& kind, const std::string& line) {
  // The kind is the key, not the text: a second "failed" with another message stays silent. A
  // missing library is noted once, whether the services check or a manager finds it first.
  if (told_.insert(kind).second) write_(line);
}

std::shared_ptr<platform::LocationManager> GeoClueLocationServices::createLocationManager() {
  return std::make_shared<GeoClueLocationManager>(desktopId_, answerWait_, reasons_);
}

bool GeoClueLocationServices::locationServicesEnabled() {
  GError* error = nullptr;
  auto bus = Ref<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error));
  if (!bus) {
    reasons_->tell("no bus", std::string("Location is unavailable: there is no system bus to find GeoClue on (") +
                                 (error ? error->message : "no address") + ").");
    g_clear_error(&error);
    return false;
  }
  // A running service spares the second call. A failed or timed-out call counts as a no.
  if (!hasOwner(bus.get()) && !isActivatable(bus.get())) {
    reasons_->tell("no geoclue", std::string("Location is unavailable: GeoClue (") + kGeoClueName +
                                     ") neither runs on the system bus nor can be started there; the geoclue-2.0 package provides it.");
    return false;
  }
  // Opened last, so the library is not loaded here when the bus offers no GeoClue.
  const auto& geoClue = geoClueLibrary();
  if (!geoClue) reasons_->tell("no library", "Location is unavailable: " + geoClue.error() + ".");
  return static_cast<bool>(geoClue);
}

}  // namespace vyr::gtk
