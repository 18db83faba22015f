// A URL text from the input put to the container's navigation decision, as the web view asks
// it for a page or a frame. The first byte chooses the navigation type. Whatever the text, a
// navigation let through is one the rules allow: a file, tel or data URL, or one the whitelist
// allows; the bridge's signals are never let through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/BuiltInServices.h"
#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"
#include "base/Text.h"
#include "host/VYRViewController.h"
#include "host/VYRWhitelist.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct Environment {
  Environment() {
    app.config(R"(<access origin="https://allowed.example/app/*"/><access origin="*.trusted.example"/>
                  <access origin="ftp://files.example:2121/pub/*"/>
                  <feature name="Console"><param name="ios-package" value="VYRLogger"/></feature>
                  <feature name="AppVersion"><param name="ios-package" value="AppVersion"/></feature>)")
        .file("www/index.html", "<html></html>");
    sim = vyr::sim::SimPlatform::install({.appDir = app.path()});
    sim->app().otherAppSchemes = {"maps", "mailto"};
    vyr::registerBuiltInServices();
    vc = vyr::VYRViewController::create();
    vc->viewDidLoad();
    sim->loop().drain();
  }
  vyr::sim::SimAppFolder app;
  std::shared_ptr<vyr::sim::SimPlatform> sim;
  std::shared_ptr<vyr::VYRViewController> vc;
};

bool isBridgeSignal(const vyr::Url& url) {
  const auto& fragment = url.fragment();
  return url.scheme() == "tandle" || (fragment && (fragment->starts_with("%01") || fragment->starts_with("%02")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Environment env;
  if (size < 1) return 0;
  auto type = static_cast<vyr::platform::NavigationType>(data[0] % 6);
  auto url = vyr::Url::parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!url) return 0;
  auto request = std::make_shared<vyr::platform::UrlRequest>();
  request->url = *url;
  request->mainDocumentUrl = *url;

  bool allowed = env.vc->shouldStartLoad(request, type);
  const std::string& scheme = url->scheme();
  if (isBridgeSignal(*url)) check(!allowed);
  if (allowed && !url->isFileUrl() && scheme != "tel" && scheme != "data")
    check(env.vc->whitelist->URLIsAllowed(*url, false));

  env.sim->loop().drain();
  env.sim->clearLog();
  env.sim->app().openedInOtherApps.clear();
  if (auto web = env.sim->lastWebView()) web->forgetHistory();
  return 0;
}
