#include "plugins/status-bar/VYRStatusBar.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"
#include "host/WebViewPreferences.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "plugins/status-bar/StatusBarRules.h"

namespace vyr {
namespace {

platform::Platform& os() { return platform::current(); }
platform::StatusBar& bar() { return os().application().statusBar(); }

// The bar's background view: as wide as its superview, fixed at its top.
constexpr int kBackgroundViewMask = platform::kAutoresizingFlexibleWidth | platform::kAutoresizingFlexibleBottomMargin;

}  // namespace

const VYRPlugin::ActionTable& VYRStatusBar::actions() const {
  static const ActionTable table = makeActions<VYRStatusBar>({
      {"_ready", &VYRStatusBar::ready},
      {"overlaysWebView", &VYRStatusBar::overlaysWebView},
      {"styleDefault", &VYRStatusBar::styleDefault},
      {"styleLightContent", &VYRStatusBar::styleLightContent},
      {"styleBlackTranslucent", &VYRStatusBar::styleBlackTranslucent},
      {"styleBlackOpaque", &VYRStatusBar::styleBlackOpaque},
      {"backgroundColorByName", &VYRStatusBar::backgroundColorByName},
      {"backgroundColorByHexString", &VYRStatusBar::backgroundColorByHexString},
      {"hide", &VYRStatusBar::hide},
      {"show", &VYRStatusBar::show},
  });
  return table;
}

bool VYRStatusBar::systemAtLeast7() const { return platform::systemVersionAtLeast(os().device(), "7.0"); }

void VYRStatusBar::pluginInitialize() {
  const Value* perController = os().bundle().objectForInfoDictionaryKey("UIViewControllerBasedStatusBarAppearance");
  viewControllerBased_ = systemAtLeast7() && (!perController || perController->asBool());
  // Held weakly: the service stops hearing of the bar when it goes.
  bar().addObserver(weak_from_this());

  overlaysWebView_ = true;
  initializeStatusBarBackgroundView();
  if (auto vc = viewController()) vc->view()->setAutoresizesSubviews(true);

  auto delegate = commandDelegate();
  Object settings = delegate ? delegate->settings() : Object{};
  if (const Value* overlays = settings.find("statusbaroverlayswebview")) setStatusBarOverlaysWebView(settingIsTrue(overlays, true));
  if (const Value* color = settings.find("statusbarbackgroundcolor"); color && color->isString())
    setBackgroundColorFromHexString(color->asString());
  if (const Value* style = settings.find("statusbarstyle"); style && style->isString()) setStatusBarStyle(style->asString());

  // A tap on the bar reaches this service (see statusBarTapped) and scrolls nothing.
  if (auto web = webView())
    if (auto* scroll = web->scrollView()) scroll->setScrollsToTop(false);
}

void VYRStatusBar::ready(const VYRInvokedUrlCommand& command) {
  eventsCallbackId_ = command.callbackId();
  updateIsVisible(!bar().isHidden());
}

void VYRStatusBar::overlaysWebView(const VYRInvokedUrlCommand& command) {
  auto value = command.argumentAtIndex(0);
  setStatusBarOverlaysWebView(value && value->isNumber() ? value->asBool() : true);
}

void VYRStatusBar::styleDefault(const VYRInvokedUrlCommand&) { setStyleForStatusBar(platform::StatusBarStyle::Default); }
void VYRStatusBar::styleLightContent(const VYRInvokedUrlCommand&) { setStyleForStatusBar(platform::StatusBarStyle::LightContent); }
void VYRStatusBar::styleBlackTranslucent(const VYRInvokedUrlCommand&) { setStyleForStatusBar(platform::StatusBarStyle::LightContent); }
void VYRStatusBar::styleBlackOpaque(const VYRInvokedUrlCommand&) { setStyleForStatusBar(platform::StatusBarStyle::BlackOpaque); }

void VYRStatusBar::backgroundColorByName(const VYRInvokedUrlCommand& command) {
  auto value = command.argumentAtIndex(0);
  std::string name = value && value->isString() ? value->asString() : "black";
  auto color = colorNamed(name);
  Expected<platform::Color> named = color ? Expected<platform::Color>(*color)
                                          : fail(format("no colour is named \"%@\" (known: %@)", {name, std::string(colorNames())}));
  // Not kept for later background views: those take the last hexadecimal colour.
  if (named && backgroundView_) backgroundView_->setBackgroundColor(*named);
  applyBackgroundColor(command, named);
}

void VYRStatusBar::backgroundColorByHexString(const VYRInvokedUrlCommand& command) {
  auto value = command.argumentAtIndex(0);
  std::string text = value && value->isString() ? value->asString() : "#000000";
  auto color = colorFromHexString(text);
  if (color) keepBackgroundColor(*color);
  applyBackgroundColor(command, color);
}

void VYRStatusBar::applyBackgroundColor(const VYRInvokedUrlCommand& command, const Expected<platform::Color>& color) {
  if (!color) logLine("StatusBar: %@", {color.error()});
  if (!command.callbackId()) return;
  auto delegate = commandDelegate();
  if (!delegate) return;
  auto result = color ? VYRPluginResult::resultWithStatus(VYRCommandStatus::Ok)
                      : VYRPluginResult::messageAsString(VYRCommandStatus::Error, color.error());
  delegate->sendPluginResult(*result, command.callbackId());
}

void VYRStatusBar::setBackgroundColorFromHexString(const std::string& text) {
  auto color = colorFromHexString(text);
  if (!color) {
    logLine("StatusBar: preference StatusBarBackgroundColor: %@", {color.error()});
    return;
  }
  keepBackgroundColor(*color);
}

void VYRStatusBar::keepBackgroundColor(platform::Color color) {
  backgroundColor_ = color;
  if (backgroundView_) backgroundView_->setBackgroundColor(color);
}

void VYRStatusBar::setStatusBarStyle(std::string_view name) {
  if (auto style = styleNamed(name)) setStyleForStatusBar(*style);
}

void VYRStatusBar::setStyleForStatusBar(platform::StatusBarStyle style) {
  if (viewControllerBased_) {
    if (auto vc = viewController()) vc->sb_statusBarStyle = style;
    refreshStatusBarAppearance();
  } else {
    bar().setStyle(style);
  }
}

void VYRStatusBar::refreshStatusBarAppearance() {
  if (auto vc = viewController()) vc->setNeedsStatusBarAppearanceUpdate();
}

platform::Rect VYRStatusBar::statusBarFrame() const {
  return invertFrameIfNeeded(bar().frame(), os().application().statusBarOrientation());
}

void VYRStatusBar::initializeStatusBarBackgroundView() {
  // The view made before stays where it is: overlaying took it off the screen already.
  backgroundView_ = os().application().createView(statusBarFrame());
  if (backgroundColor_) backgroundView_->setBackgroundColor(*backgroundColor_);
  backgroundView_->setAutoresizingMask(kBackgroundViewMask);
  backgroundView_->setAutoresizesSubviews(true);
}

void VYRStatusBar::layoutWebView(double barHeight) {
  auto vc = viewController();
  auto web = webView();
  if (!vc || !web) return;
  web->setFrame(webViewFrame(vc->view()->bounds(), barHeight, overlaysWebView_));
}

void VYRStatusBar::setStatusBarOverlaysWebView(bool overlays) {
  if (!systemAtLeast7() || overlays == overlaysWebView_) return;
  overlaysWebView_ = overlays;
  if (overlays) {
    backgroundView_->removeFromSuperview();
    layoutWebView(0);
    return;
  }
  initializeStatusBarBackgroundView();
  layoutWebView(statusBarFrame().height);
  if (auto vc = viewController()) vc->view()->addSubview(backgroundView_);
}

void VYRStatusBar::setStatusBarHidden(bool hidden) {
  if (viewControllerBased_) {
    if (auto vc = viewController()) vc->sb_hideStatusBar = hidden;
    refreshStatusBarAppearance();
  } else {
    bar().setHidden(hidden);
  }
}

void VYRStatusBar::hide(const VYRInvokedUrlCommand&) {
  if (bar().isHidden()) return;
  auto vc = viewController();
  if (vc) vc->wantsFullScreenLayout = true;
  setStatusBarHidden(true);
  if (systemAtLeast7()) backgroundView_->removeFromSuperview();
  // Under no bar the web view takes the container's whole height.
  if (!overlaysWebView_) layoutWebView(0);
  backgroundView_->setHidden(true);
}

void VYRStatusBar::show(const VYRInvokedUrlCommand&) {
  if (!bar().isHidden()) return;
  auto vc = viewController();
  bool from7 = systemAtLeast7();
  if (vc) vc->wantsFullScreenLayout = from7;
  setStatusBarHidden(false);
  platform::Rect screen = os().device().screenBounds();
  platform::Rect barFrame = statusBarFrame();
  if (vc && !from7) {
    // Older systems lay the container out below the bar.
    vc->view()->setFrame({screen.x, screen.y + barFrame.height, screen.width, screen.height - barFrame.height});
  } else if (vc) {
    vc->view()->setFrame(screen);
    if (!overlaysWebView_) {
      platform::Rect frame = backgroundView_->frame();
      backgroundView_->setFrame({frame.x, frame.y, barFrame.width, barFrame.height});
      vc->view()->addSubview(backgroundView_);
      layoutWebView(barFrame.height);
    }
  }
  backgroundView_->setHidden(false);
}

void VYRStatusBar::updateIsVisible(bool visible) {
  sendEvent(VYRPluginResult::messageAsBool(VYRCommandStatus::Ok, visible));
}

void VYRStatusBar::fireTappedEvent() {
  sendEvent(VYRPluginResult::messageAsDictionary(VYRCommandStatus::Ok, Object{{"type", Value("tap")}}));
}

void VYRStatusBar::sendEvent(const VYRPluginResult::Pointer& result) {
  auto delegate = commandDelegate();
  if (!eventsCallbackId_ || !delegate) return;
  result->setKeepCallbackAsBool(true);
  delegate->sendPluginResult(*result, eventsCallbackId_);
}

}  // namespace vyr
