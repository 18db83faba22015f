// The page script as an ES module in the real engine: a module page imports veyra.mjs (which
// runs veyra.js) and reaches the services through the named exports.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

std::string builtModule() {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  EXPECT_TRUE(source) << "VYR_SOURCE_DIR names the source folder";
  std::ifstream in(std::filesystem::path(source ? source : ".") / "js" / "veyra.mjs");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(HostStory, AModulePageImportsThePageApi) {
  writeApp("", R"(<!DOCTYPE html><html><head><script type="module">
    import veyra, { appVersion, device } from './veyra.mjs';
    window.sameObject = veyra === window.veyra && device === veyra.device;
    Promise.all([appVersion.getPackageName(), device.getInfo()]).then(function (answers) {
      window.answer = answers[0] + ' ' + answers[1].platform;
    }, function (error) { window.answer = 'failed ' + error; });
  </script></head><body></body></html>)");
  writeFile("www/veyra.mjs", builtModule());
  start();
  ASSERT_TRUE(waitFor("window.answer !== undefined")) << eval("String(window.answer)");
  EXPECT_EQ(eval("window.sameObject"), "true");
  EXPECT_TRUE(std::regex_match(eval("window.answer"), std::regex("org\\.veyra\\.e2e \\S+"))) << eval("window.answer");
}

// The engine runs the host's start-up data before the page's scripts: a module of a service the
// app does not declare fails at once, naming the line to add; a declared one answers.
TEST_F(HostStory, AModuleWhoseServiceTheAppLacksFailsAtOnceNamingTheFeatureLine) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script><script>
    window.services = window.__veyraStartUp && window.__veyraStartUp.services.join(' ');
    veyra.compass.getCurrentHeading().then(function () { window.answer = 'answered'; },
                                          function (error) { window.answer = error.message; });
  </script></head><body></body></html>)");
  start();
  ASSERT_TRUE(waitFor("window.answer !== undefined", 2)) << "the call did not settle";
  EXPECT_EQ(eval("window.services"), "appversion console device echo localstorage");
  EXPECT_NE(eval("window.answer").find(R"(add <feature name="Compass"><param name="ios-package" value="VYRCompass" /></feature> to config.xml)"),
            std::string::npos)
      << eval("window.answer");
}

}  // namespace
}  // namespace vyr::e2e
