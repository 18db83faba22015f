#pragma once
// Tells the page when the on-screen keyboard is about to appear (with its height) or go, and
// lets the page hide the bar above the keyboard, stop the web view scrolling and dismiss the
// keyboard. It reaches the page only by evaluating script; no action answers.
#include <memory>

#include "host/VYRPlugin.h"
#include "platform/WebView.h"

namespace vyr {

class KivraKeyboard : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "KivraKeyboard"; }
  const ActionTable& actions() const override;
  void pluginInitialize() override;

  void hideKeyboardAccessoryBar(const VYRInvokedUrlCommand& command);
  void disableScroll(const VYRInvokedUrlCommand& command);
  void close(const VYRInvokedUrlCommand& command);
  void show(const VYRInvokedUrlCommand& command);

  bool hideKeyboardAccessoryBarValue() const { return _hideKeyboardAccessoryBar; }
  void setHideKeyboardAccessoryBar(bool hide);
  bool disableScrollValue() const { return _disableScroll; }
  void setDisableScroll(bool disable);

 private:
  // While scrolling is off: every movement that still happens is undone at once.
  class ScrollHold;

  bool _hideKeyboardAccessoryBar = false;
  bool _disableScroll = false;
  std::shared_ptr<ScrollHold> scrollHold_;
};

}  // namespace vyr
