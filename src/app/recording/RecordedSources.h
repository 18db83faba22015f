#pragma once
// The platform's event sources as a recording sees them: each wraps the backend's own and
// writes what it reports (fixes and failures, the location decision, headings, acceleration
// samples, the network route, what the user did in a picker or an alert) before passing it on
// unchanged.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Alerts.h"
#include "platform/Composers.h"
#include "platform/Heading.h"
#include "platform/ImagePicker.h"
#include "platform/Location.h"
#include "platform/Motion.h"
#include "platform/Reachability.h"
#include "platform/Screens.h"
#include "platform/ShareSheet.h"

namespace vyr {

class SessionRecorder;

class RecordedLocationServices : public platform::LocationServices {
 public:
  RecordedLocationServices(platform::LocationServices& inner, std::shared_ptr<SessionRecorder> recorder);
  std::shared_ptr<platform::LocationManager> createLocationManager() override;
  bool locationServicesEnabled() override { return inner_.locationServicesEnabled(); }
  int authorizationStatus() override { return inner_.authorizationStatus(); }

  // Every manager hears the same fix; the recording has it once.
  struct Heard;

 private:
  platform::LocationServices& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
  std::shared_ptr<Heard> heard_;
};

class RecordedHeadingServices : public platform::HeadingServices {
 public:
  RecordedHeadingServices(platform::HeadingServices& inner, std::shared_ptr<SessionRecorder> recorder);
  std::shared_ptr<platform::HeadingSource> createHeadingSource() override;

  // Every source hears the same heading; the recording has it once.
  struct Heard;

 private:
  platform::HeadingServices& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
  std::shared_ptr<Heard> heard_;
};

class RecordedMotionServices : public platform::MotionServices {
 public:
  RecordedMotionServices(platform::MotionServices& inner, std::shared_ptr<SessionRecorder> recorder)
      : inner_(inner), recorder_(std::move(recorder)) {}
  std::shared_ptr<platform::MotionManager> createMotionManager() override;

 private:
  platform::MotionServices& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
};

class RecordedReachabilityServices : public platform::ReachabilityServices {
 public:
  // `startRoute` is the route the recording starts with.
  RecordedReachabilityServices(platform::ReachabilityServices& inner, std::shared_ptr<SessionRecorder> recorder,
                               std::string startRoute);
  std::shared_ptr<platform::ReachabilityWatcher> reachabilityForInternetConnection() override;

  struct Route;

 private:
  platform::ReachabilityServices& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
  std::shared_ptr<Route> route_;
};

// Pickers shown as screens or in popovers: the user's choice, cancel or the source's failure.
class RecordedScreens : public platform::Screens, public platform::Popovers {
 public:
  RecordedScreens(platform::Screens& screens, platform::Popovers& popovers, std::shared_ptr<SessionRecorder> recorder)
      : screens_(screens), popovers_(popovers), recorder_(std::move(recorder)) {}
  void presentViewController(std::shared_ptr<platform::ViewController> controller, bool animated, platform::Task completion) override;
  void dismissViewController(const platform::ViewController& controller, bool animated, platform::Task completion) override {
    screens_.dismissViewController(controller, animated, std::move(completion));
  }
  std::unique_ptr<platform::TableView> createTableView(platform::TableViewController& controller) override {
    return screens_.createTableView(controller);
  }
  platform::Rect viewBounds(const platform::ViewController& controller) const override { return screens_.viewBounds(controller); }
  void setNeedsStatusBarAppearanceUpdate(const platform::ViewController& controller) override {
    screens_.setNeedsStatusBarAppearanceUpdate(controller);
  }
  void screenChanged(const platform::ViewController& controller) override { screens_.screenChanged(controller); }
  bool popoversAvailable() const override { return popovers_.popoversAvailable(); }
  std::shared_ptr<platform::Popover> createPopover(std::shared_ptr<platform::ViewController> content) override;

 private:
  void listenToPicker(const std::shared_ptr<platform::ViewController>& controller);
  platform::Screens& screens_;
  platform::Popovers& popovers_;
  std::shared_ptr<SessionRecorder> recorder_;
};

// The target the user picked in the share sheet, or its closing.
class RecordedShareSheet : public platform::ShareSheet {
 public:
  RecordedShareSheet(platform::ShareSheet& inner, std::shared_ptr<SessionRecorder> recorder)
      : inner_(inner), recorder_(std::move(recorder)) {}
  bool available() const override { return inner_.available(); }
  void present(platform::ShareRequest request,
               std::function<void(std::optional<std::string> activityType, bool completed)> completion) override;

 private:
  platform::ShareSheet& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
};

// How the user ended a mail or a text message.
class RecordedComposers : public platform::Composers {
 public:
  RecordedComposers(platform::Composers& inner, std::shared_ptr<SessionRecorder> recorder)
      : inner_(inner), recorder_(std::move(recorder)) {}
  bool canSendMail() override { return inner_.canSendMail(); }
  bool canSendText() override { return inner_.canSendText(); }
  bool messagesTakeAttachments() override { return inner_.messagesTakeAttachments(); }
  void presentMail(platform::MailDraft draft, std::function<void(platform::MailResult)> outcome) override;
  void presentMessage(platform::MessageDraft draft, std::function<void(platform::MessageResult)> outcome) override;

 private:
  platform::Composers& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
};

// The buttons the user pressed in alerts. Each alert is shown as a copy whose delegate writes
// the press before the host's own delegate hears it of the host's alert; a dismissal by the
// host finds the copy by the host's alert and is not the user's, so it is not written.
class RecordedAlerts : public platform::Alerts {
 public:
  RecordedAlerts(platform::Alerts& inner, std::shared_ptr<SessionRecorder> recorder)
      : inner_(inner), recorder_(std::move(recorder)) {}
  void showAlert(std::shared_ptr<const platform::Alert> alert) override;
  void dismissAlert(const platform::Alert& alert, long buttonIndex, bool animated) override;

  struct Shown;

 private:
  platform::Alerts& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
  // By the host's alert; an entry goes once its alert is answered.
  std::shared_ptr<std::map<const platform::Alert*, std::shared_ptr<Shown>>> shown_ =
      std::make_shared<std::map<const platform::Alert*, std::shared_ptr<Shown>>>();
};

}  // namespace vyr
