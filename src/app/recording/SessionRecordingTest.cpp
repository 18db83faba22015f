// A session recorded on the simulated platform (its sources standing for the desktop's) replays
// with every answer as recorded: what each wrapped source reported reaches the scenario in the
// form the player feeds back.
#include "app/recording/SessionRecording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/BuiltInServices.h"
#include "app/ScenarioRunner.h"
#include "app/recording/RecordedSources.h"
#include "app/recording/SessionRecorder.h"
#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"
#include "base/Json.h"
#include "host/ApplicationEvents.h"
#include "host/VYRViewController.h"
#include "plugins/testing/PictureServiceTestSupport.h"

namespace vyr {
namespace {

// A scratch application folder with the scenario inside it, so that names of kept files, relative
// to the scenario, are found from the folder a replay is given. `SetUp` leaves `sim` null: a test
// installs the platform itself, with the device state it wants, before it calls `ask` or `follow`.
class RecordingOnTheSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    registerBuiltInServices();
    // The feature names are the service names `ask` passes; a test that asks another service needs
    // its feature added here.
    app.config(R"(<feature name="Geolocation"><param name="ios-package" value="VYRLocation"/></feature>
      <feature name="Compass"><param name="ios-package" value="VYRCompass"/></feature>
      <feature name="Accelerometer"><param name="ios-package" value="VYRAccelerometer"/></feature>
      <feature name="NetworkStatus"><param name="ios-package" value="VYRConnection"/></feature>
      <feature name="Sharing"><param name="ios-package" value="Sharing"/></feature>
      <feature name="Camera"><param name="ios-package" value="VYRCamera"/></feature>
      <feature name="AppLauncher"><param name="ios-package" value="AppLauncher"/></feature>)");
    app.file("www/index.html", "<html></html>");
    file = app.path() / "session.scenario";
  }
  // The page queues a command and tells the host, then the loop settles.
  void ask(const char* id, const char* service, const char* action, const char* arguments) {
    auto web = sim->lastWebView();
    // A fatal assertion ends only this helper; the test that called it goes on.
    ASSERT_TRUE(web);
    web->page().queueCommand(Value(id), service, action, parseJson(arguments)->asArray());
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = *Url::parse("tandle://ready");
    request->mainDocumentUrl = request->url;
    // Sent as `Other`, so that the page's own signal is not taken for a link the user followed.
    web->navigate(request, platform::NavigationType::Other);
    sim->loop().drain();
  }
  // The user follows a link to another program's URL.
  void follow(const char* link) {
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = *Url::parse(link);
    request->mainDocumentUrl = request->url;
    // Goes in as the user's navigation, which is why the scenario is expected to say `link
    // gesture` after the URL.
    sim->lastWebView()->userNavigates(request, platform::NavigationType::LinkClicked);
    sim->loop().drain();
  }
  Expected<void> replay(std::ostringstream& transcript) {
    std::ifstream scenario(file);
    return runScenario(app.path(), scenario, transcript, {.folder = app.path(), .check = true});
  }
  // Gives an empty string if the file cannot be opened, so a missing scenario shows up as failed
  // searches.
  std::string recorded() const {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  sim::SimAppFolder app;
  std::filesystem::path file;
  std::shared_ptr<sim::SimPlatform> sim;
};

// Drives a session, searches the file for single lines, then replays it. The search catches a
// source written in the wrong form; the replay catches lines that are well formed but come in an
// order or at a time that changes an answer.
TEST_F(RecordingOnTheSimulator, EverySourceIsRecordedAsThePlayerFeedsItBack) {
  sim = sim::SimPlatform::install({.appDir = app.path()});
  sim->composer().mailAccount = false;  // not the simulator's default, so the set-up must say it
  {
    auto delegate = std::make_shared<AppDelegate>();
    ApplicationEvents events(delegate);
    // Made last in this scope and so destroyed first: its delegate is built over `events`, which
    // has to outlast it.
    auto recording = SessionRecording::start(file, sim, events);
    ASSERT_TRUE(recording) << recording.error();
    (*recording)->applicationEvents().didFinishLaunching();
    // The launch went through the recording's delegate, which is how `launch` gets into the file.
    // From here on `ask` expects a web view.
    sim->loop().drain();
    ask("Net1", "NetworkStatus", "getConnectionInfo", "[]");
    sim->network().setFlags(sim::SimReachabilityServices::kCellular);
    ask("Watch1", "Geolocation", "addWatch", R"(["w1", true])");
    // The simulated clock has not been advanced since the recording began, so the fix that follows
    // is written after exactly `clock.advance 0.25`.
    sim->loop().advance(0.25);
    // The order here differs from the written line: 30 is the altitude, 8 the accuracy, 2 the
    // altitude's accuracy, 90 the course and 1.5 the speed.
    sim->gps().deliverLocation({52.52, 13.405, 30, sim->simClock().now(), 8, 2, 90, 1.5});
    ask("Heading1", "Compass", "getHeading", "[]");
    sim->compass().deliverHeading({90, 92, 3, sim->simClock().now()});
    // A state that is set, not an event that is delivered: it reaches the scenario through a
    // sample that reads it, so it must be in place before the start.
    sim->motion().acceleration = {0.5, 0, -0.5};
    ask("Acc1", "Accelerometer", "start", "[]");
    // Leaves time for a sample between start and stop; without one there would be no
    // `motion.acceleration` line to find.
    sim->loop().advance(0.05);
    ask("Stop1", "Accelerometer", "stop", "[]");
    ask("Share1", "Sharing", "share", R"(["Hello", "Subject", [], "https://example.org"])");
    // Answers the sheet that Share1 opened, so it has to come after that command. The message, the
    // photo and the cancelled picker below follow their commands for the same reason.
    sim->sheet().chooseTarget("org.example.Copy");
    sim->loop().drain();
    // With the mail account switched off above, this is answered with status 9 and "not
    // available", and the replay must reach the same refusal from the `mail.account no` line.
    ask("Mail1", "Sharing", "canShareViaEmail", "[]");
    ask("Sms1", "Sharing", "shareViaSMS", R"([{"message": "hi"}, "+1"])");
    sim->composer().finishMessage(platform::MessageResult::Sent);
    ask("Cam1", "Camera", "takePicture", "[]");
    // The first file the session keeps, hence `1.jpg` in the scenario's folder of files.
    ASSERT_TRUE(sim->display().pickMedia(testing::pickedPhoto("landscape-down.jpg")));
    sim->loop().drain();
    ask("Cam2", "Camera", "takePicture", "[]");
    ASSERT_TRUE(sim->display().cancelPicker());
    sim->loop().drain();
    (*recording)->applicationEvents().willResignActive();
    (*recording)->applicationEvents().didEnterBackground();
    (*recording)->applicationEvents().willEnterForeground();
    (*recording)->applicationEvents().didBecomeActive();
    // Of the frame's four numbers only the last, the height, is in the expected line:
    // `keyboard.show 267`.
    events.keyboardWillShow({0, 400, 375, 267});
    // Reaches the recording because `start` added its delegate to the status bar's observers.
    sim->app().tapStatusBar();
    (*recording)->applicationEvents().openUrl(Url::parse("myapp://item/7"));
    sim->loop().drain();
  }
  std::string text = recorded();
  // The line breaks at both ends make each entry match whole lines, so `mail.account no` cannot be
  // found inside a longer line.
  for (const char* line : {"\nmail.account no\n", "\nlaunch\n", "\nnetwork.route cellular\n",
                           "\ngps.fix 52.52 13.405 accuracy=8 altitude=30 altitude-accuracy=2 course=90 speed=1.5\n",
                           "\ncompass.heading 90 true=92 accuracy=3\n", "\nmotion.acceleration 0.5 0 -0.5\n",
                           "\nsheet.choose org.example.Copy\n", "\npicker.pick type=image original=session.scenario.files/1.jpg\n",
                           "\npicker.cancel\n", "\nmessage.finish sent\n", "\napp.background\n",
                           "\napp.foreground\n", "\nkeyboard.show 267\n", "\nstatusbar.tap\n", "\napp.open-url myapp://item/7\n",
                           "\nclock.advance 0.25\n", "\npage.queue Share1 Sharing share [\"Hello\",\"Subject\",[],\"https://example.org\"]\n",
                           "\npage.answer Mail1 9 0 \"not available\"\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "is not in\n" << text;

  // Runs after the scope above has ended the recording; with the observer still set, the replay
  // would report to the recorder too.
  std::ifstream scenario(file);
  std::ostringstream transcript;
  auto replayed = runScenario(app.path(), scenario, transcript, {.folder = app.path(), .check = true});
  EXPECT_TRUE(replayed) << replayed.error() << "\n" << text;
  EXPECT_NE(transcript.str().find("page callback: Acc1 status=1"), std::string::npos) << transcript.str();
  // Only the start of the message is compared, as the rest is the path of a file.
  EXPECT_NE(transcript.str().find("page callback: Cam1 status=1 message=\"file://"), std::string::npos) << transcript.str();
  EXPECT_EQ(testing::readBytes(app.path() / "session.scenario.files/1.jpg"), testing::pickedPhoto("landscape-down.jpg").originalImage);
}

// What the user does that services depend on: a click before a command that starts another
// program, the answers to the questions asked then, a link to another program followed. The
// programs the device has are its set-up, though the session learns of them on the way.
TEST_F(RecordingOnTheSimulator, TheUsersGesturesAndAnswersToAlertsReplayAsRecorded) {
  sim = sim::SimPlatform::install({.appDir = app.path()});
  // `start` writes nothing about these schemes; they get into the file when the session comes to
  // ask for them.
  sim->app().otherAppSchemes = {"tel", "mailto"};
  {
    auto delegate = std::make_shared<AppDelegate>();
    ApplicationEvents events(delegate);
    auto recording = SessionRecording::start(file, sim, events);
    ASSERT_TRUE(recording) << recording.error();
    (*recording)->applicationEvents().didFinishLaunching();
    sim->loop().drain();
    // One click pays for one start: it must appear as `page.tap` directly before Call1 in the
    // file.
    sim->lastWebView()->userGesture();
    ask("Call1", "AppLauncher", "start", R"(["tel:+4930123"])");
    ASSERT_EQ(sim->dialogs().visible().size(), 1u);
    ASSERT_TRUE(sim->dialogs().pressButton(1));  // Open
    sim->loop().drain();
    // The click was used by Call1 and already stands in the file, so no second `page.tap` is
    // written and the replay refuses this call as well.
    ask("Call2", "AppLauncher", "start", R"(["tel:+4930456"])");  // no new click: refused
    follow("mailto:someone@example.org");
    ASSERT_TRUE(sim->dialogs().pressButton(0));  // Don't Allow
    sim->loop().drain();
    // A fresh click, so that the refusal of Mail1 can only come from the earlier answer and not
    // from a missing gesture.
    sim->lastWebView()->userGesture();
    ask("Mail1", "AppLauncher", "start", R"(["mailto:someone@example.org"])");  // refused as answered
    sim->lastWebView()->userGesture();
    ask("Call3", "AppLauncher", "start", R"(["tel:+4930789"])");  // allowed as answered
  }
  // Call1 and Call3. Call2 had no click, and both attempts at `mailto` were refused.
  EXPECT_EQ(sim->app().openedInOtherApps.size(), 2u);
  std::string text = recorded();
  for (const char* line : {"\nother-app.install tel\n", "\nother-app.install mailto\n", "\npage.tap\npage.queue Call1 ",
                           "\nalert.press 1\n", "\nalert.press 0\n", "\nnavigate mailto:someone@example.org link gesture\n",
                           "\npage.answer Call1 1 0 true\n", "\npage.answer Call2 9 0 false\n", "\npage.answer Mail1 9 0 false\n",
                           "\npage.answer Call3 1 0 true\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " is not in\n" << text;
  // The session first needs `mailto` when the link is followed, long after the launch, yet its
  // line has to stand above `launch` for the replayed device to have the program from the start.
  EXPECT_LT(text.find("other-app.install mailto"), text.find("\nlaunch\n")) << text;

  std::ostringstream transcript;
  auto replayed = replay(transcript);
  EXPECT_TRUE(replayed) << replayed.error() << "\n" << text << "\n" << transcript.str();
  EXPECT_NE(transcript.str().find("other app: tel:+4930789"), std::string::npos) << transcript.str();
}

// The host's delegate hears of the alert it showed, not of the copy on the display; an alert the
// host takes away is found by the host's alert and is no answer of the user.
TEST_F(RecordingOnTheSimulator, AnAlertTheHostTakesAwayIsNoPressOfTheUser) {
  // Uses the recorder and the alert wrapper alone, with no `SessionRecording` and no application.
  sim = sim::SimPlatform::install({.appDir = app.path()});
  auto recorder = SessionRecorder::create(file, sim->simClock());
  ASSERT_TRUE(recorder) << recorder.error();
  RecordedAlerts alerts(sim->dialogs(), *recorder);
  struct Heard : platform::AlertDelegate {
    // Keeps the alert's address, since the test is about which object the delegate is told of.
    // Both alerts live to the end of the test, so the addresses stay valid.
    void alertView(const platform::Alert& alert, long index) override { answers.emplace_back(&alert, index); }
    std::vector<std::pair<const platform::Alert*, long>> answers;
  };
  auto heard = std::make_shared<Heard>();
  auto first = std::make_shared<platform::Alert>(platform::Alert{"App", "First?", "No", {"Yes"}, heard});
  auto second = std::make_shared<platform::Alert>(platform::Alert{"App", "Second?", "No", {"Yes"}, heard});
  alerts.showAlert(first);
  alerts.showAlert(second);
  // The second alert was shown later, so the first has to be found by identity, not by being the
  // latest. Its delegate still hears index 0.
  alerts.dismissAlert(*first, 0, false);
  alerts.dismissAlert(*first, 1, false);  // no longer up
  // Only the second alert is left to take the press; index 1 is its "Yes", after the cancel button
  // at 0.
  ASSERT_TRUE(sim->dialogs().pressButton(1));
  using Answers = std::vector<std::pair<const platform::Alert*, long>>;
  // A third entry, `{first, 1}`, would mean that the repeated dismissal was reported.
  EXPECT_EQ(heard->answers, (Answers{{first.get(), 0}, {second.get(), 1}}));
  EXPECT_TRUE(sim->dialogs().visible().empty());
  std::string text = recorded();
  EXPECT_NE(text.find("\nalert.press 1\n"), std::string::npos) << text;
  // The delegate heard index 0 from the host's dismissal; written as a press, it would make a
  // replay answer an alert the user never touched.
  EXPECT_EQ(text.find("alert.press 0"), std::string::npos) << text;
}

}  // namespace
}  // namespace vyr
