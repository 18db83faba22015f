/*
 * Puts the recorder between the platform's application events and the host's delegate. An event
 * that has a scenario line is written first and then passed to the inner delegate, so lines that
 * the host's handling leads to come after their cause. Keyboard notifications arrive by a separate
 * path, through the default notification center, and end in the same recorder.
 */
#include "app/recording/RecordingAppDelegate.h"

#include "app/ScenarioAppEvents.h"
#include "app/recording/SessionRecorder.h"
#include "host/NotificationCenter.h"

namespace vyr {

RecordingAppDelegate::RecordingAppDelegate(platform::ApplicationDelegate& inner, std::shared_ptr<SessionRecorder> recorder)
    : inner_(inner), recorder_(std::move(recorder)) {
  auto& center = NotificationCenter::defaultCenter();
  // The callbacks hold their own share of the recorder and don't touch this object, which serves
  // as the key for their removal.
  center.addObserver(this, notifications::kKeyboardWillShow, nullptr, [recorder = recorder_](const Notification& n) {
    // The pointer form of any_cast gives null when the object holds no Rect; such a notification
    // is not written.
    if (const auto* frame = std::any_cast<platform::Rect>(&n.object)) recorder->event(scenario::writeKeyboardShow(frame->height));
  });
  center.addObserver(this, notifications::kKeyboardWillHide, nullptr,
                     [recorder = recorder_](const Notification&) { recorder->event(scenario::kKeyboardHide); });
}

RecordingAppDelegate::~RecordingAppDelegate() { NotificationCenter::defaultCenter().removeObserver(this); }

bool RecordingAppDelegate::didFinishLaunching() {
  recorder_->event(scenario::kLaunch);
  return inner_.didFinishLaunching();
}

bool RecordingAppDelegate::openUrl(const std::optional<Url>& url) {
  recorder_->event(scenario::writeOpenUrl(url));
  return inner_.openUrl(url);
}

void RecordingAppDelegate::didReceiveMemoryWarning() {
  recorder_->event(scenario::kMemoryWarning);
  inner_.didReceiveMemoryWarning();
}

// A scenario's background and foreground each stand for the pair of events the platform sends.
void RecordingAppDelegate::didEnterBackground() {
  recorder_->event(scenario::kBackground);
  inner_.didEnterBackground();
}

void RecordingAppDelegate::willEnterForeground() {
  recorder_->event(scenario::kForeground);
  inner_.willEnterForeground();
}

void RecordingAppDelegate::willTerminate() {
  recorder_->event(scenario::kTerminate);
  inner_.willTerminate();
}

void RecordingAppDelegate::statusBarTapped() { recorder_->event(scenario::kStatusBarTap); }

}  // namespace vyr
