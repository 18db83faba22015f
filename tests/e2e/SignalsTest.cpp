// Every way the page can signal the host brings its commands and their answers: device
// information through each signal, and the showcase app as the README shows it.
#include <sys/utsname.h>

#include <cstdlib>

#include "base/Json.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

TEST_F(HostStory, DeviceInformationArrivesThroughEverySignal) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
    window.ready = false;
    window.answers = {};
    document.addEventListener('deviceready', function () { window.ready = true; });
    var modes = ['message', 'tandle', 'exec', 'poke', 'fragment', 'fragment-batch'];
    window.runAll = function () {
      return modes.reduce(function (previous, mode) {
        return previous.then(function () {
          veyra.setBridgeMode(mode);
          return veyra.device.getInfo().then(function (info) { window.answers[mode] = info; },
                                             function (error) { window.answers[mode] = 'failed ' + error; });
        });
      }, Promise.resolve()).then(function () { window.allDone = true; });
    };
  </script></body></html>)");
  start();
  ASSERT_TRUE(waitFor("window.ready === true"));
  eval("runAll(); 'started'");
  ASSERT_TRUE(waitFor("window.allDone === true", 10)) << eval("JSON.stringify(window.answers)");

  struct utsname names {};
  ::uname(&names);
  auto answers = parseJson(eval("JSON.stringify(window.answers)"));
  ASSERT_TRUE(answers && answers->isObject());
  std::string uuid;
  for (const char* mode : {"message", "tandle", "exec", "poke", "fragment", "fragment-batch"}) {
    SCOPED_TRACE(mode);
    const Value* info = answers->get(mode);
    ASSERT_TRUE(info && info->isObject()) << (info && info->isString() ? info->asString() : "no answer");
    EXPECT_EQ(info->get("platform")->asString(), "Linux");
    EXPECT_EQ(info->get("version")->asString(), names.release);
    EXPECT_EQ(info->get("veyra")->asString(), "3.9.2");
    EXPECT_FALSE(info->get("model")->asString().empty());
    if (uuid.empty()) uuid = info->get("uuid")->asString();
    EXPECT_EQ(info->get("uuid")->asString(), uuid) << "one installation, one identifier";
  }
  EXPECT_EQ(uuid.size(), 36u);
}

TEST_F(HostStory, ShowcaseShowsEverySignalAndTheRefusedRequest) {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_TRUE(source) << "VYR_SOURCE_DIR names the source folder";
  // Staged as an app is installed: its link to the bridge script becomes the file, since a
  // link out of the app's folders is refused.
  appDir = scratch() / "showcase";
  std::filesystem::copy(std::filesystem::path(source) / "examples" / "showcase", appDir, std::filesystem::copy_options::recursive);
  start();
  ASSERT_TRUE(waitFor("document.body.getAttribute('data-done') === 'true'", 15)) << eval("document.body.innerText");
  EXPECT_EQ(eval("document.getElementById('device-platform').textContent"), "Linux");
  EXPECT_EQ(eval("document.getElementById('app-name').textContent"), "Veyra Showcase");
  for (const char* mode : {"message", "tandle", "exec", "poke", "fragment", "fragment-batch"})
    EXPECT_EQ(eval(std::string("document.getElementById('signal-") + mode + "').textContent"), "org.veyra.showcase") << mode;
  EXPECT_EQ(eval("document.getElementById('refused').textContent"),
            "401 ERROR whitelist rejection: url='https://example.com/refused'");
  // The desktop's own route, whatever it is; the sensors answer, with a reading or the reason.
  EXPECT_EQ(eval("['wifi', 'cellular', 'none'].includes(document.getElementById('connection').textContent)"), "true")
      << eval("document.getElementById('connection').textContent");
  for (const char* sensor : {"position", "heading", "acceleration"})
    EXPECT_NE(eval(std::string("document.getElementById('") + sensor + "').textContent"), "…") << sensor;
  // Enter in the keyboard section's field asks the host to end editing, and it does.
  EXPECT_EQ(eval("document.getElementById('keyboard-outcome').textContent"), "keyboard down");
  eval("var f = document.getElementById('keyboard-field'); f.focus(); f.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'})); 0");
  EXPECT_TRUE(waitFor("document.getElementById('keyboard-outcome').textContent === 'editing ended by the host'", 5))
      << eval("document.getElementById('keyboard-outcome').textContent");
  // The status bar section hears its own hide and show.
  EXPECT_EQ(eval("document.getElementById('status-bar-outcome').textContent"), "status bar shown");
  eval("document.getElementById('status-bar-toggle').click(); 0");
  EXPECT_TRUE(waitFor("document.getElementById('status-bar-outcome').textContent === 'status bar hidden'", 5));
  eval("document.getElementById('status-bar-toggle').click(); 0");
  EXPECT_TRUE(waitFor("document.getElementById('status-bar-outcome').textContent === 'status bar shown'", 5))
      << eval("document.getElementById('status-bar-outcome').textContent");
  // The stored-data section counts this launch in both stores, and backs them up when asked.
  for (const char* store : {"stored-local", "stored-indexed"})
    EXPECT_EQ(eval(std::string("/^[1-9][0-9]*$/.test(document.getElementById('") + store + "').textContent)"), "true")
        << eval(std::string("document.getElementById('") + store + "').textContent");
  eval("document.getElementById('stored-backup').click(); 0");
  EXPECT_TRUE(waitFor("document.getElementById('stored-outcome').textContent.includes('Backed up: websql databases')", 5))
      << eval("document.getElementById('stored-outcome').textContent");
  // No camera on this desktop, and the page says so.
  EXPECT_EQ(eval("document.getElementById('camera').textContent"), "none here: No camera available");
}

}  // namespace
}  // namespace vyr::e2e
