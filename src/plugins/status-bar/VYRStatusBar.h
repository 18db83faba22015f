#pragma once
// Lets the page show and hide the status bar, choose its style and background colour, and have
// the web view lie under the bar or below it (a coloured view then fills the bar's area); tells
// the page, once it asked with `_ready`, when the bar is shown or hidden and when the user taps it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Expected.h"
#include "host/VYRPlugin.h"
#include "host/VYRPluginResult.h"
#include "platform/StatusBar.h"

namespace vyr {

class VYRStatusBar : public VYRPlugin, public platform::StatusBarObserver, public std::enable_shared_from_this<VYRStatusBar> {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRStatusBar"; }
  const ActionTable& actions() const override;
  void pluginInitialize() override;
  // A new page must ask with `_ready` again.
  void onReset() override { eventsCallbackId_.reset(); }

  void ready(const VYRInvokedUrlCommand& command);
  void overlaysWebView(const VYRInvokedUrlCommand& command);
  void styleDefault(const VYRInvokedUrlCommand& command);
  void styleLightContent(const VYRInvokedUrlCommand& command);
  void styleBlackTranslucent(const VYRInvokedUrlCommand& command);
  void styleBlackOpaque(const VYRInvokedUrlCommand& command);
  void backgroundColorByName(const VYRInvokedUrlCommand& command);
  void backgroundColorByHexString(const VYRInvokedUrlCommand& command);
  void hide(const VYRInvokedUrlCommand& command);
  void show(const VYRInvokedUrlCommand& command);

  void setStatusBarOverlaysWebView(bool overlays);
  bool statusBarOverlaysWebView() const { return overlaysWebView_; }
  // Which way visibility and style are set: through the container's answers, or app-wide.
  bool viewControllerBasedStatusBarAppearance() const { return viewControllerBased_; }
  // The view that fills the bar's area while the web view lies below the bar.
  const std::shared_ptr<platform::View>& statusBarBackgroundView() const { return backgroundView_; }

  // platform::StatusBarObserver
  void statusBarHiddenChanged(bool hidden) override { updateIsVisible(!hidden); }
  void statusBarTapped() override { fireTappedEvent(); }

 private:
  void setStatusBarStyle(std::string_view name);
  void setStyleForStatusBar(platform::StatusBarStyle style);
  void refreshStatusBarAppearance();
  // A bad colour is logged, and answered as an error when the page gave a callback.
  void applyBackgroundColor(const VYRInvokedUrlCommand& command, const Expected<platform::Color>& color);
  void setBackgroundColorFromHexString(const std::string& text);
  // Given to the background view and to every one made later.
  void keepBackgroundColor(platform::Color color);
  void initializeStatusBarBackgroundView();
  // The bar's frame in the interface's coordinates (zero-sized while hidden).
  platform::Rect statusBarFrame() const;
  // The web view beside a bar of that height, or under it when it overlays.
  void layoutWebView(double barHeight);
  // Through the container's answers or app-wide, as the mode says.
  void setStatusBarHidden(bool hidden);
  void updateIsVisible(bool visible);
  void fireTappedEvent();
  void sendEvent(const VYRPluginResult::Pointer& result);
  bool systemAtLeast7() const;

  bool overlaysWebView_ = true;
  std::shared_ptr<platform::View> backgroundView_;
  bool viewControllerBased_ = false;
  std::optional<platform::Color> backgroundColor_;
  std::optional<std::string> eventsCallbackId_;
};

}  // namespace vyr
