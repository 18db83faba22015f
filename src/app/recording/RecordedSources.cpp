/*
 * Wraps the device's sources of events so that a session is written down while the app goes on
 * hearing them. The services make the backend's object and wrap it; a listener or wrapped callback
 * writes the scenario line to the SessionRecorder first and then passes the event on to the app.
 * Locations, headings and the network route each keep one shared record of what was last written,
 * because several wrappers may hear one change that a replay gives with a single line. Alerts are
 * shown as copies, so that their answers come here first.
 */
#include "app/recording/RecordedSources.h"

#include <map>

#include "app/ScenarioDeviceEvents.h"
#include "app/ScenarioPickerEvents.h"
#include "app/ScenarioSharingEvents.h"
#include "app/ScenarioUserEvents.h"
#include "app/recording/SessionRecorder.h"

namespace vyr {
namespace {

// ---- locations

class LocationListener : public platform::LocationManagerDelegate {
 public:
  LocationListener(platform::LocationManager& outer, std::shared_ptr<SessionRecorder> recorder,
                   std::shared_ptr<RecordedLocationServices::Heard> heard)
      : outer_(outer), recorder_(std::move(recorder)), heard_(std::move(heard)) {}
  void locationManager(platform::LocationManager&, const platform::Location& fix,
                       const std::optional<platform::Location>& from) override;
  void locationManager(platform::LocationManager&, const platform::Error& error) override;
  void locationManagerDidChangeAuthorizationStatus(platform::LocationManager&, int status) override;
  std::weak_ptr<platform::LocationManagerDelegate> target;

 private:
  // Passed to the delegate in place of the backend's manager, which the app never sees. A
  // shared_ptr here would form a cycle with the manager that owns this listener.
  platform::LocationManager& outer_;  // the manager the service holds, which owns this
  std::shared_ptr<SessionRecorder> recorder_;
  std::shared_ptr<RecordedLocationServices::Heard> heard_;
};

// Forwards settings and requests as they are and puts the listener between the backend's manager
// and the app's delegate. The backend is given the listener as a weak_ptr, so `listener_` is what
// keeps it alive.
class RecordedLocationManager : public platform::LocationManager {
 public:
  RecordedLocationManager(std::shared_ptr<platform::LocationManager> inner, std::shared_ptr<SessionRecorder> recorder,
                          std::shared_ptr<RecordedLocationServices::Heard> heard)
      : inner_(std::move(inner)), listener_(std::make_shared<LocationListener>(*this, std::move(recorder), std::move(heard))) {}
  void setDesiredAccuracy(double metres) override { inner_->setDesiredAccuracy(metres); }
  void setDistanceFilter(double metres) override { inner_->setDistanceFilter(metres); }
  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> delegate) override {
    // The target is set first, so a callback the backend makes as soon as it has the listener
    // already finds the app's delegate. With an empty delegate the listener stays in place and
    // events are still recorded.
    listener_->target = std::move(delegate);
    inner_->setDelegate(listener_);
  }
  void requestAlwaysAuthorization() override { inner_->requestAlwaysAuthorization(); }
  void requestWhenInUseAuthorization() override { inner_->requestWhenInUseAuthorization(); }
  void startUpdatingLocation() override { inner_->startUpdatingLocation(); }
  void stopUpdatingLocation() override { inner_->stopUpdatingLocation(); }

 private:
  std::shared_ptr<platform::LocationManager> inner_;
  std::shared_ptr<LocationListener> listener_;
};

}  // namespace

// What the recording last wrote of the locations (main thread only).
struct RecordedLocationServices::Heard {
  std::optional<platform::Location> fix;
  std::optional<long> failure;  // written since the last fix
  int status = 0;
};

namespace {

void LocationListener::locationManager(platform::LocationManager&, const platform::Location& fix,
                                       const std::optional<platform::Location>& from) {
  const auto& last = heard_->fix;
  // Several managers may report one fix. It counts as the same when its time, latitude and
  // longitude agree with the last one written; nothing else is compared.
  if (!last || last->timestamp != fix.timestamp || last->latitude != fix.latitude || last->longitude != fix.longitude) {
    heard_->fix = fix;
    // A new fix makes the next failure count as new: code 1, code 1, a fix, code 1 gives three
    // lines besides none for the repeated failure.
    heard_->failure.reset();
    recorder_->event(writeLocationFix(fix));
  }
  // The delegate hears each fix, including one that was not written because another manager had
  // reported it before.
  if (auto delegate = target.lock()) delegate->locationManager(outer_, fix, from);
}

void LocationListener::locationManager(platform::LocationManager&, const platform::Error& error) {
  // An empty optional equals no code, so the first failure after a fix is written whatever its
  // code, 0 included.
  if (heard_->failure != error.code) {
    heard_->failure = error.code;
    recorder_->event(writeLocationFailure(error.code));
  }
  if (auto delegate = target.lock()) delegate->locationManager(outer_, error);
}

void LocationListener::locationManagerDidChangeAuthorizationStatus(platform::LocationManager&, int status) {
  // When two managers report one change of status, the first call writes it and the second finds
  // it noted already.
  if (heard_->status != status) {
    heard_->status = status;
    recorder_->event(writeLocationAuthorization(status));
  }
  if (auto delegate = target.lock()) delegate->locationManagerDidChangeAuthorizationStatus(outer_, status);
}

// ---- headings

}  // namespace

// The heading last written: every updating source hears the same one, and a replay gives one
// line to them all (main thread only).
struct RecordedHeadingServices::Heard {
  double timestamp = -1;
  std::string line;
};

namespace {

// Stands between a backend's heading source and the app's delegate. Headings are written once for
// the sources that share `heard_`; errors are passed on without a line.
class HeadingListener : public platform::HeadingSourceDelegate {
 public:
  HeadingListener(platform::HeadingSource& outer, std::shared_ptr<SessionRecorder> recorder,
                  std::shared_ptr<RecordedHeadingServices::Heard> heard)
      : outer_(outer), recorder_(std::move(recorder)), heard_(std::move(heard)) {}
  void headingSource(platform::HeadingSource&, const platform::Heading& heading) override {
    auto line = writeHeading(heading);
    // Both text and time are compared: the same heading measured again later is a new event, while
    // a second source hearing this one adds nothing.
    if (line != heard_->line || heading.timestamp != heard_->timestamp) {
      heard_->line = line;
      heard_->timestamp = heading.timestamp;
      recorder_->event(line);
    }
    if (auto delegate = target.lock()) delegate->headingSource(outer_, heading);
  }
  void headingSource(platform::HeadingSource&, const platform::Error& error) override {
    if (auto delegate = target.lock()) delegate->headingSource(outer_, error);
  }
  std::weak_ptr<platform::HeadingSourceDelegate> target;

 private:
  platform::HeadingSource& outer_;
  std::shared_ptr<SessionRecorder> recorder_;
  std::shared_ptr<RecordedHeadingServices::Heard> heard_;
};

// Owns the backend's source and the listener; the backend gets the listener only as a weak_ptr, so
// it lives through `listener_`.
class RecordedHeadingSource : public platform::HeadingSource {
 public:
  RecordedHeadingSource(std::shared_ptr<platform::HeadingSource> inner, std::shared_ptr<SessionRecorder> recorder,
                        std::shared_ptr<RecordedHeadingServices::Heard> heard)
      : inner_(std::move(inner)),
        listener_(std::make_shared<HeadingListener>(*this, std::move(recorder), std::move(heard))) {}
  bool headingAvailable() override { return inner_->headingAvailable(); }
  void setDelegate(std::weak_ptr<platform::HeadingSourceDelegate> delegate) override {
    // As with locations, the target comes before the listener is handed over, so that an early
    // callback is not lost to the app.
    listener_->target = std::move(delegate);
    inner_->setDelegate(listener_);
  }
  void setHeadingOrientation(long orientation) override { inner_->setHeadingOrientation(orientation); }
  void setHeadingFilter(double degrees) override { inner_->setHeadingFilter(degrees); }
  void startUpdatingHeading() override { inner_->startUpdatingHeading(); }
  void stopUpdatingHeading() override { inner_->stopUpdatingHeading(); }

 private:
  std::shared_ptr<platform::HeadingSource> inner_;
  std::shared_ptr<HeadingListener> listener_;
};

// ---- acceleration: the scenario's acceleration is a state, so only changes are written

class RecordedMotionManager : public platform::MotionManager {
 public:
  RecordedMotionManager(std::shared_ptr<platform::MotionManager> inner, std::shared_ptr<SessionRecorder> recorder)
      : inner_(std::move(inner)), recorder_(std::move(recorder)) {}
  bool isAccelerometerAvailable() override { return inner_->isAccelerometerAvailable(); }
  void setAccelerometerUpdateInterval(double seconds) override { inner_->setAccelerometerUpdateInterval(seconds); }
  void startAccelerometerUpdates(AccelerometerHandler handler) override {
    // The callback captures the recorder and the handler, not `this`, so it does not depend on
    // this wrapper's lifetime. `last` belongs to one start, so the first sample after each start
    // is compared with an empty text. It sits behind a pointer because the lambda's own captures
    // are const when it runs.
    inner_->startAccelerometerUpdates([recorder = recorder_, handler = std::move(handler),
                                       last = std::make_shared<std::string>()](const platform::Acceleration& sample) {
      auto line = writeAcceleration(sample);
      // Compares the written form, so samples whose lines come out alike count as no change. The
      // assignment notes the new line and hands it to the recorder in one step.
      if (line != *last) recorder->stateSince(*last = line);
      handler(sample);
    });
  }
  void stopAccelerometerUpdates() override { inner_->stopAccelerometerUpdates(); }

 private:
  std::shared_ptr<platform::MotionManager> inner_;
  std::shared_ptr<SessionRecorder> recorder_;
};

}  // namespace

// ---- the network route

// The route last written and when (main thread only): the watchers of one change hear it at
// the same moment, and a replay tells them all from one line.
struct RecordedReachabilityServices::Route {
  // Begins as the start route given to the service, so a first watcher that finds this same route
  // writes nothing.
  std::string line;
  std::shared_ptr<SessionRecorder> recorder;
  double writtenAt = -1;
  // A watcher told of a change writes the route even when it is the same (a replay tells the
  // watchers again); one already written at this moment is not written twice.
  void heard(const std::optional<std::uint32_t>& flags, bool toldOfChange) {
    auto now = writeNetworkRoute(flags);
    double at = recorder->sessionTime();
    // Example: two watchers are told of a change at 12.5. The first writes the route and sets
    // `writtenAt` to 12.5; the second has the same route and time and returns here. Told again at
    // 14, the first writes the same route once more. Without `toldOfChange` an unchanged route is
    // not written at any time.
    if (now == line && (!toldOfChange || at == writtenAt)) return;
    line = now;
    writtenAt = at;
    recorder->event(now);
  }
};

namespace {

// Reading the flags is passed straight on and writes nothing; only the notifier's callback
// records.
class RecordedReachabilityWatcher : public platform::ReachabilityWatcher {
 public:
  RecordedReachabilityWatcher(std::shared_ptr<platform::ReachabilityWatcher> inner,
                              std::shared_ptr<RecordedReachabilityServices::Route> route)
      : inner_(std::move(inner)), route_(std::move(route)) {}
  std::optional<std::uint32_t> flags() override { return inner_->flags(); }
  bool startNotifier(std::function<void()> changed) override {
    // The inner watcher is given this callback to keep, so a strong pointer to the watcher inside
    // it could form a cycle that never lets it go.
    std::weak_ptr<platform::ReachabilityWatcher> inner = inner_;
    return inner_->startNotifier([inner, route = route_, changed = std::move(changed)] {
      // The flags are read when the change is told, and the line is written before `changed` runs,
      // so that what the app does in answer comes after it in the recording.
      if (auto watcher = inner.lock()) route->heard(watcher->flags(), true);
      if (changed) changed();
    });
  }
  void stopNotifier() override { inner_->stopNotifier(); }

 private:
  std::shared_ptr<platform::ReachabilityWatcher> inner_;
  std::shared_ptr<RecordedReachabilityServices::Route> route_;
};

// ---- pickers

class PickerListener : public platform::ImagePickerControllerDelegate {
 public:
  // The picker itself is not wrapped: this listener takes the place of its delegate and holds the
  // app's own weakly as the target.
  PickerListener(std::weak_ptr<platform::ImagePickerControllerDelegate> target, std::shared_ptr<SessionRecorder> recorder)
      : target_(std::move(target)), recorder_(std::move(recorder)) {}
  void imagePickerController(platform::ImagePickerController& picker, const platform::PickedMedia& media) override {
    // The media's bytes are stored through keepFile, and what that returns goes back to the writer
    // of the line. The lambda captures `this`, so it is meant to run within this call.
    recorder_->event(writePickerChoice(media, [this](const Bytes& bytes, const std::string& extension) {
      return recorder_->keepFile(bytes, extension);
    }));
    if (auto delegate = target_.lock()) delegate->imagePickerController(picker, media);
  }
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override {
    recorder_->event(kPickerCancel);
    if (auto delegate = target_.lock()) delegate->imagePickerControllerDidCancel(picker);
  }
  void imagePickerController(platform::ImagePickerController& picker, const platform::Error& error) override {
    recorder_->event(writePickerFailure(error));
    if (auto delegate = target_.lock()) delegate->imagePickerController(picker, error);
  }
  // Moves between the picker's screens are no outcome, so they are only passed on to the app.
  void navigationController(platform::ImagePickerController& picker, platform::ViewController& screen, bool animated) override {
    if (auto delegate = target_.lock()) delegate->navigationController(picker, screen, animated);
  }

 private:
  std::weak_ptr<platform::ImagePickerControllerDelegate> target_;
  std::shared_ptr<SessionRecorder> recorder_;
};

// A picker holds its delegate weakly; the listener lives as long as the picker.
struct ListenedPicker {
  std::shared_ptr<PickerListener> listener;
  // Weak, so that the list does not keep a picker alive; once it has expired, its listener can be
  // dropped.
  std::weak_ptr<platform::ImagePickerController> picker;
};
// One list for the whole process, not one for each RecordedScreens. A listener whose picker is
// gone stays until the next picker is listened to.
std::vector<ListenedPicker>& listenedPickers() {
  static std::vector<ListenedPicker> pickers;
  return pickers;
}

}  // namespace

RecordedLocationServices::RecordedLocationServices(platform::LocationServices& inner, std::shared_ptr<SessionRecorder> recorder)
    : inner_(inner), recorder_(std::move(recorder)), heard_(std::make_shared<Heard>()) {
  // The present status counts as known, so only a status that differs from it is written.
  heard_->status = inner_.authorizationStatus();
}

std::shared_ptr<platform::LocationManager> RecordedLocationServices::createLocationManager() {
  auto inner = inner_.createLocationManager();
  // Null from the backend is passed on as null, never wrapped, so the caller can still tell that
  // there is no manager.
  if (!inner) return nullptr;
  return std::make_shared<RecordedLocationManager>(std::move(inner), recorder_, heard_);
}

RecordedHeadingServices::RecordedHeadingServices(platform::HeadingServices& inner, std::shared_ptr<SessionRecorder> recorder)
    : inner_(inner), recorder_(std::move(recorder)), heard_(std::make_shared<Heard>()) {}

std::shared_ptr<platform::HeadingSource> RecordedHeadingServices::createHeadingSource() {
  auto inner = inner_.createHeadingSource();
  if (!inner) return nullptr;
  return std::make_shared<RecordedHeadingSource>(std::move(inner), recorder_, heard_);
}

// No shared record is handed over here, unlike the other services: each start of updates compares
// only its own samples.
std::shared_ptr<platform::MotionManager> RecordedMotionServices::createMotionManager() {
  auto inner = inner_.createMotionManager();
  if (!inner) return nullptr;
  return std::make_shared<RecordedMotionManager>(std::move(inner), recorder_);
}

// `startRoute` is a line in the form writeNetworkRoute gives, since later routes are compared with
// it as text.
RecordedReachabilityServices::RecordedReachabilityServices(platform::ReachabilityServices& inner,
                                                           std::shared_ptr<SessionRecorder> recorder, std::string startRoute)
    : inner_(inner), recorder_(std::move(recorder)), route_(std::make_shared<Route>(Route{std::move(startRoute), recorder_})) {}

std::shared_ptr<platform::ReachabilityWatcher> RecordedReachabilityServices::reachabilityForInternetConnection() {
  auto inner = inner_.reachabilityForInternetConnection();
  if (!inner) return nullptr;
  // Catches a route that changed while no watcher was listening. Nobody was told of a change yet,
  // so `false` keeps an unchanged route from being written again.
  route_->heard(inner->flags(), false);
  return std::make_shared<RecordedReachabilityWatcher>(std::move(inner), route_);
}

// Controllers other than image pickers, and null, fall through untouched, so callers can pass
// whatever they are about to show.
void RecordedScreens::listenToPicker(const std::shared_ptr<platform::ViewController>& controller) {
  auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(controller);
  // A picker shown again is listened to already.
  if (!picker || std::dynamic_pointer_cast<PickerListener>(picker->delegate.lock())) return;
  auto& pickers = listenedPickers();
  // Listeners of pickers that are gone are dropped before one is added, which keeps the list from
  // growing with each picker shown.
  std::erase_if(pickers, [](const ListenedPicker& p) { return p.picker.expired(); });
  // The order counts: the listener takes over the old delegate before it is replaced, and the list
  // holds the listener before this function returns, because the picker's weak delegate alone
  // would let it die.
  auto listener = std::make_shared<PickerListener>(picker->delegate, recorder_);
  pickers.push_back({listener, picker});
  picker->delegate = listener;
}

void RecordedScreens::presentViewController(std::shared_ptr<platform::ViewController> controller, bool animated,
                                            platform::Task completion) {
  // Comes before the controller is moved away and shown, so the user's choice cannot arrive ahead
  // of the listener.
  listenToPicker(controller);
  screens_.presentViewController(std::move(controller), animated, std::move(completion));
}

std::shared_ptr<platform::Popover> RecordedScreens::createPopover(std::shared_ptr<platform::ViewController> content) {
  // A picker may be the content of a popover instead of being presented, and then never passes
  // through presentViewController.
  listenToPicker(content);
  return popovers_.createPopover(std::move(content));
}

void RecordedShareSheet::present(platform::ShareRequest request,
                                 std::function<void(std::optional<std::string> activityType, bool completed)> completion) {
  // The callback holds the recorder itself and not `this`, so it still works if the sheet is
  // answered after this wrapper is gone.
  inner_.present(std::move(request), [recorder = recorder_, completion = std::move(completion)](
                                         std::optional<std::string> activityType, bool completed) {
    // Has to come before the completion call, which moves `activityType` away; it also puts the
    // user's choice ahead of whatever the app does next.
    recorder->event(writeShareOutcome(activityType, completed));
    if (completion) completion(std::move(activityType), completed);
  });
}

void RecordedComposers::presentMail(platform::MailDraft draft, std::function<void(platform::MailResult)> outcome) {
  inner_.presentMail(std::move(draft), [recorder = recorder_, outcome = std::move(outcome)](platform::MailResult result) {
    // Written before the app hears the result, so the app's reaction follows it in the recording.
    recorder->event(writeMailOutcome(result));
    if (outcome) outcome(result);
  });
}

void RecordedComposers::presentMessage(platform::MessageDraft draft, std::function<void(platform::MessageResult)> outcome) {
  inner_.presentMessage(std::move(draft), [recorder = recorder_, outcome = std::move(outcome)](platform::MessageResult result) {
    recorder->event(writeMessageOutcome(result));
    if (outcome) outcome(result);
  });
}

// ---- alerts

struct RecordedAlerts::Shown : platform::AlertDelegate, std::enable_shared_from_this<Shown> {
  using Map = std::map<const platform::Alert*, std::shared_ptr<Shown>>;

  // The copy was answered: the host's delegate hears it of the host's alert.
  void alertView(const platform::Alert&, long clickedButtonAtIndex) override {
    // An alert the host takes down itself may also report a button, but no user pressed it, so it
    // must not be recorded as a press.
    if (!dismissedByHost) recorder->event(scenario::writeAlertPress(clickedButtonAtIndex));
    auto self = shared_from_this();  // the map lets it go now
    // Erased before the delegate is told: should the delegate show the same alert again, the new
    // entry under that address is not removed by this call.
    if (auto map = shown.lock()) map->erase(original.get());
    if (auto delegate = original->delegate.lock()) delegate->alertView(*original, clickedButtonAtIndex);
  }

  // Keeps the host's alert alive while the entry stands. Its address is the map's key, so no other
  // alert can turn up under the same address meanwhile.
  std::shared_ptr<const platform::Alert> original;  // the host's
  // The backend knows only the copy, so dismissAlert needs it to name the alert to take down.
  std::shared_ptr<const platform::Alert> copy;      // the one shown
  std::shared_ptr<SessionRecorder> recorder;
  // Weak because the map owns its entries; a strong pointer back would keep both alive for good.
  std::weak_ptr<Map> shown;
  bool dismissedByHost = false;
};

// The host's alert is const and keeps its own delegate, so a copy with another delegate is shown
// in its place. The alert must not be null, as it is copied at once.
void RecordedAlerts::showAlert(std::shared_ptr<const platform::Alert> alert) {
  auto shown = std::make_shared<Shown>();
  auto copy = std::make_shared<platform::Alert>(*alert);
  // The alert holds its delegate weakly; the entry in the map is what keeps `shown` alive until
  // the answer.
  copy->delegate = shown;
  shown->original = alert;
  shown->copy = copy;
  shown->recorder = recorder_;
  shown->shown = shown_;
  (*shown_)[alert.get()] = shown;
  inner_.showAlert(std::move(copy));
}

void RecordedAlerts::dismissAlert(const platform::Alert& alert, long buttonIndex, bool animated) {
  auto it = shown_->find(&alert);
  // An alert that was answered already has left the map, so dismissing it again does nothing.
  if (it == shown_->end()) return;
  // A pointer of its own, since the backend may answer during dismissAlert; alertView then erases
  // the entry `it` refers to.
  auto shown = it->second;
  // Set before the backend is called, because alertView reads it and may run within that call.
  shown->dismissedByHost = true;
  inner_.dismissAlert(*shown->copy, buttonIndex, animated);
}

}  // namespace vyr
