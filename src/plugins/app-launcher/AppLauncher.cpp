#include "plugins/app-launcher/AppLauncher.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"
#include "host/VYRWhitelist.h"
#include "platform/Platform.h"
#include "plugins/app-launcher/OtherApps.h"

namespace vyr {
namespace {

void answer(VYRPlugin& service, const VYRInvokedUrlCommand& command, bool yes) {
  if (auto delegate = service.commandDelegate())
    delegate->sendPluginResult(*VYRPluginResult::messageAsBool(yes ? VYRCommandStatus::Ok : VYRCommandStatus::Error, yes),
                               command.callbackId());
}

}  // namespace

const VYRPlugin::ActionTable& AppLauncher::actions() const {
  static const ActionTable table =
      makeActions<AppLauncher>({{"check", &AppLauncher::check}, {"start", &AppLauncher::start}});
  return table;
}

void AppLauncher::check(const VYRInvokedUrlCommand& command) { answer(*this, command, someAppOpens(command.argumentAtIndex(0))); }

void AppLauncher::start(const VYRInvokedUrlCommand& command) {
  auto url = otherAppUrl(command.argumentAtIndex(0));
  auto container = viewController();
  auto web = webView();
  // A web address the whitelist refuses never goes to the browser for the page: only a link
  // the user follows would.
  bool refusedWeb = url && container && container->whitelist && container->whitelist->refusesRequestTo(*url);
  if (!url || !container || !web || refusedWeb || !platform::current().application().canOpenUrl(*url)) {
    answer(*this, command, false);
    return;
  }
  // A service's call comes from no navigation: the page's latest gesture is the one it may use.
  std::weak_ptr<AppLauncher> self = weak_from_this();
  container->handOverToOtherApp(*url, web->latestUserGesture(), [self, command](bool handed) {
    if (auto me = self.lock()) answer(*me, command, handed);
  });
}

}  // namespace vyr
