// A session recorded in the real engine replays on the simulated platform: the page asks the
// device, the app's version, the network and GeoClue's position (fed by an NMEA socket on a
// private system bus), goes to the background and back, and asks again; `veyra sim --check`
// on the recording passes, and against the app with its name changed fails naming the command
// whose answer changed.
#include <gtk/gtk.h>

#include <fstream>

#include "backends/gtk/testing/GeoClueTestSupport.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/ProgramRun.h"

namespace vyr::e2e {
namespace {

GtkWindow* appWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* w = windows; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
      found = GTK_WINDOW(w->data);
  g_list_free(windows);
  return found;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SessionRecordingStory : public HostStory {
 protected:
  gtk::testing::PrivateBus bus;
  std::string socketPath = bus.scratch() + "/nmea.sock";
  gtk::testing::NmeaServer nmea{socketPath};
};

TEST_F(SessionRecordingStory, ARecordedSessionReplaysWithCheckAndAChangedAnswerIsNamed) {
  ASSERT_TRUE(bus.ok());
  nmea.setFix(48.1173, 11.5167, 545.4, "123519.00");
  ASSERT_TRUE(gtk::testing::startGeoClue(bus, socketPath));
  gtk::testing::TestAgent agent(bus.connection(), true);
  ASSERT_TRUE(gtk::testing::waitUntil([&] { return agent.registered; }, 10));
  writeApp(R"(<feature name="Geolocation"><param name="ios-package" value="VYRLocation"/></feature>
  <feature name="NetworkStatus"><param name="ios-package" value="VYRConnection"/></feature>)",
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
    document.addEventListener('resume', function () {
      veyra.appVersion.getPackageName().then(function (id) { steps.push('resumed ' + id); });
    });
  </script></head><body></body></html>)");
  auto scenario = appDir.parent_path() / (appDir.filename().string() + ".scenario");
  recordTo = scenario;
  start();
  ASSERT_TRUE(waitFor("window.steps.length >= 4", 20)) << eval("window.steps.join()");
  EXPECT_EQ(eval("window.steps[3]"), "position 48.1173") << eval("window.steps.join()");
  GtkWindow* window = appWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(waitUntil([&] { return gtk_window_is_active(window); }, 15)) << "the window never got the focus";
  gtk_window_iconify(window);
  ASSERT_TRUE(waitUntil([&] { return !gtk_window_is_active(window); }, 5));
  waitUntil([] { return false; }, 0.3);
  gtk_window_deiconify(window);
  gtk_window_present(window);
  ASSERT_TRUE(waitFor("window.steps.length >= 5", 10)) << eval("window.steps.join()");
  EXPECT_EQ(eval("window.steps[4]"), "resumed org.veyra.e2e");
  finish();

  std::string recorded = fileText(scenario);
  for (const char* line : {"\nlaunch\n", "\napp.background\n", "\napp.foreground\n", "\ngps.fix 48.1173 11.5167 ",
                           "\npage.queue ", "AppVersion getAppName []\n", "\npage.answer "})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " is not in\n" << recorded;
  EXPECT_EQ(recorded.rfind("# Recorded by veyra run --record. Left out:", 0), 0u);

  auto replay = runProgram({VYR_VEYRA_BINARY, "sim", appDir.string(), scenario.string(), "--check"}, appDir.parent_path(), 60);
  EXPECT_EQ(replay.status, 0) << replay.err << "\n" << recorded;
  EXPECT_NE(replay.out.find("page callback: "), std::string::npos) << "the transcript shows the answers";

  // The app changed: its name, which one answer carries.
  std::string plist = fileText(appDir / "Info.plist");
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
