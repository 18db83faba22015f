// A session recorded in the real engine replays on the simulated platform: the page asks the
// device, the app's version, the network and GeoClue's position (fed by an NMEA socket on a
// private system bus), goes to the background and back, asks again and takes a picture with
// the camera (GStreamer's test source); the user follows a link to another program, allows its
// scheme, and clicks a button that opens the program again; `veyra sim --check` on the
// recording passes, and against the app with its name changed fails naming the command whose
// answer changed.
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>

#include "backends/gtk/testing/GeoClueTestSupport.h"
#include "backends/gtk/window/GtkScreens.h"
#include "tests/e2e/CaptureWindow.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/ProgramRun.h"

namespace vyr::e2e {
namespace {

// A file that cannot be opened gives an empty string rather than an exception. The polling of the
// scheme handler's record below needs that, since the file may not exist until the other program
// has run, and a failed check then prints an empty text.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SessionRecordingStory : public HostStory {
 protected:
  // The pipeline set in the story lives in the environment of the whole test process. Without
  // this, a later story in the same process would inherit the test camera, and one that expects to
  // find no camera would fail.
  void TearDown() override {
    HostStory::TearDown();
    unsetenv("VYR_CAMERA_PIPELINE");
  }
  // These three are built in this order and destroyed in reverse: the socket's path lies in the
  // bus's scratch folder, and the server needs the path.
  gtk::testing::PrivateBus bus;
  std::string socketPath = bus.scratch() + "/nmea.sock";
  gtk::testing::NmeaServer nmea{socketPath};
};

TEST_F(SessionRecordingStory, ARecordedSessionReplaysWithCheckAndAChangedAnswerIsNamed) {
  ASSERT_TRUE(bus.ok());
  // The latitude and longitude come back twice below: as the page's "position 48.1173" and at the
  // start of the recording's gps.fix line. Change them together.
  nmea.setFix(48.1173, 11.5167, 545.4, "123519.00");
  ASSERT_TRUE(gtk::testing::startGeoClue(bus, socketPath));
  gtk::testing::TestAgent agent(bus.connection(), true);
  // GeoClue consults an agent about an app's request for the position, so the agent has to be
  // registered before the app starts and asks.
  ASSERT_TRUE(gtk::testing::waitUntil([&] { return agent.registered; }, 10));
  // The page keeps one list, steps, and the story moves on by its length: four entries after the
  // start, five after the resume, six after the picture, seven after the link is opened. A refused
  // position also adds an entry, so the count reaches four either way and the check of steps[3]
  // shows the reason.
  writeApp(R"(<feature name="Geolocation"><param name="ios-package" value="VYRLocation"/></feature>
  <feature name="NetworkStatus"><param name="ios-package" value="VYRConnection"/></feature>
  <feature name="Camera"><param name="ios-package" value="VYRCamera"/></feature>
  <feature name="AppLauncher"><param name="ios-package" value="AppLauncher"/></feature>)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script><script>
    window.steps = [];
    document.addEventListener('deviceready', function () {
      veyra.device.getInfo().then(function (info) {
        steps.push('device ' + info.platform);
        return veyra.appVersion.getAppName();
      }).then(function (name) {
        steps.push('name ' + name);
        return veyra.networkInformation.getConnectionType();
      }).then(function (type) {
        steps.push('network ' + type);
        return veyra.geolocation.getCurrentPosition({ enableHighAccuracy: true });
      }).then(function (p) { steps.push('position ' + p.latitude.toFixed(4)); },
              function (e) { steps.push('failed ' + JSON.stringify(e)); });
    });
    function openAgain() {
      veyra.appLauncher.open('veyratest://opened').then(function (opened) { steps.push('opened ' + opened); });
    }
    document.addEventListener('resume', function () {
      veyra.appVersion.getPackageName().then(function (id) {
        steps.push('resumed ' + id);
        veyra.exec(function (picture) { steps.push('picture ' + picture); }, function (error) { steps.push('no picture ' + error); },
                   'Camera', 'takePicture', [90, 1, 1, 160, 120, 0, 0, false, false, false, null, 0]);
      });
    });
  </script></head><body>
    <a id="link" href="veyratest://linked">link</a>
    <button id="open" onclick="openAgain();">open</button>
  </body></html>)");
  std::filesystem::path handled = installTestSchemeHandlers();
  // The recording goes beside the app's folder, not into it, so the app that is replayed stays as
  // it was. For an app folder /x/app it is /x/app.scenario, and the picture taken is kept as
  // /x/app.scenario.files/1.jpg.
  auto scenario = appDir.parent_path() / (appDir.filename().string() + ".scenario");
  recordTo = scenario;
  // The last argument replaces a pipeline already in the environment. Like recordTo, it is set
  // before start() so that it holds from the launch on.
  setenv("VYR_CAMERA_PIPELINE", "videotestsrc pattern=red ! capsfilter caps=video/x-raw,width=320,height=240", 1);
  start();
  ASSERT_TRUE(waitFor("window.steps.length >= 4", 20)) << eval("window.steps.join()");
  EXPECT_EQ(eval("window.steps[3]"), "position 48.1173") << eval("window.steps.join()");
  GtkWindow* window = gtk::GtkScreens::appWindow();
  ASSERT_TRUE(window);
  // The window must have the focus first. Otherwise the wait for it to become inactive, after
  // iconifying, would be over at once and prove nothing.
  ASSERT_TRUE(waitUntil([&] { return gtk_window_is_active(window); }, 15)) << "the window never got the focus";
  gtk_window_iconify(window);
  ASSERT_TRUE(waitUntil([&] { return !gtk_window_is_active(window); }, 5));
  // The condition is never true, so this just runs the main loop for 0.3 seconds, giving the move
  // to the background time to be handled before the window returns.
  waitUntil([] { return false; }, 0.3);
  gtk_window_deiconify(window);
  gtk_window_present(window);
  ASSERT_TRUE(waitFor("window.steps.length >= 5", 10)) << eval("window.steps.join()");
  EXPECT_EQ(eval("window.steps[4]"), "resumed org.veyra.e2e");
  GtkWidget* capture = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (capture = captureWindow()) != nullptr; }, 10)) << "no capture window came up";
  GtkWidget* shutter = findNamed(capture, "shutter");
  ASSERT_TRUE(shutter);
  // gtk_button_clicked emits the signal even for a button the user could not press, so the story
  // waits until the shutter is visible and sensitive.
  ASSERT_TRUE(waitUntil([&] { return gtk_widget_is_sensitive(shutter) && gtk_widget_get_visible(shutter); }));
  gtk_button_clicked(GTK_BUTTON(shutter));
  ASSERT_TRUE(waitFor("window.steps.length >= 6", 15)) << eval("window.steps.join()");
  EXPECT_EQ(eval("window.steps[5].replace(/file:.*\\//, '')"), "picture vyr_photo_001.jpg") << eval("window.steps[5]");
  userClicks("link");
  // The question comes with the first use of the scheme. The button clicked next uses the same
  // scheme and no alert is answered for it: the leave given here covers it.
  EXPECT_EQ(answerAlert(1), "Let this app open veyratest: links with another program?");
  userClicks("open");
  ASSERT_TRUE(waitFor("window.steps.length >= 7", 10)) << eval("window.steps.join()");
  EXPECT_EQ(eval("window.steps[6]"), "opened true");
  // The other program runs on its own, so its record may appear after the page has heard "opened
  // true".
  ASSERT_TRUE(waitUntil([&] { return fileText(handled).find("veyratest://opened") != std::string::npos; }, 5)) << fileText(handled);
  // The session ends before its recording is read, so that the file is complete.
  finish();

  std::string recorded = fileText(scenario);
  // A text with a line break at both ends must match a whole line. Those that end in a space match
  // just the start of one, because what follows varies, such as the rest of the fix.
  for (const std::string& line : std::vector<std::string>{"\nlaunch\n", "\napp.background\n", "\napp.foreground\n", "\ngps.fix 48.1173 11.5167 ",
                           "\npicker.pick type=image original=" + appDir.filename().string() + ".scenario.files/1.jpg",
                           "\npage.queue ", "AppVersion getAppName []\n", "\npage.answer ", "\nother-app.install veyratest\n",
                           "\npage.tap\n", "\nnavigate veyratest://linked link gesture\n", "\nalert.press 1\n"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " is not in\n" << recorded;
  EXPECT_EQ(recorded.rfind("# Recorded by veyra run --record. Left out:", 0), 0u);

  // The untouched app is replayed first: a failure of the second replay can then be put down to
  // the changed name.
  auto replay = runProgram({VYR_VEYRA_BINARY, "sim", appDir.string(), scenario.string(), "--check"}, appDir.parent_path(), 60);
  EXPECT_EQ(replay.status, 0) << replay.err << "\n" << recorded;
  EXPECT_NE(replay.out.find("page callback: "), std::string::npos) << "the transcript shows the answers";

  // The app changed: its name, which one answer carries.
  std::string plist = fileText(appDir / "Info.plist");
  // 20 is the length of "<string>E2E</string>" (8 + 3 + 9). If the plist no longer holds that
  // text, replace throws and the test fails here.
  plist.replace(plist.find("<string>E2E</string>"), 20, "<string>Renamed</string>");
  writeFile("Info.plist", plist);
  auto changed = runProgram({VYR_VEYRA_BINARY, "sim", appDir.string(), scenario.string(), "--check"}, appDir.parent_path(), 60);
  EXPECT_EQ(changed.status, 1) << changed.err;
  EXPECT_NE(changed.err.find("the answer to AppVersion getAppName (callback "), std::string::npos) << changed.err;
  EXPECT_NE(changed.err.find("\"E2E\", now "), std::string::npos) << changed.err;
  EXPECT_NE(changed.err.find("\"Renamed\""), std::string::npos) << changed.err;
}

}  // namespace
}  // namespace vyr::e2e
