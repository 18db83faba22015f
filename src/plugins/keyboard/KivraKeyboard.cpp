#include "plugins/keyboard/KivraKeyboard.h"

#include "base/Format.h"
#include "host/NotificationCenter.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "platform/Log.h"

namespace vyr {

class KivraKeyboard::ScrollHold : public platform::ScrollViewDelegate {
 public:
  // The delegate the scroll view had before, given back when scrolling is on again.
  explicit ScrollHold(std::weak_ptr<platform::ScrollViewDelegate> before) : previous(std::move(before)) {}
  void scrollViewDidScroll(platform::ScrollView& scrollView) override { scrollView.setContentOffset({0, 0}); }
  std::weak_ptr<platform::ScrollViewDelegate> previous;
};

const VYRPlugin::ActionTable& KivraKeyboard::actions() const {
  static const ActionTable table = makeActions<KivraKeyboard>({{"hideKeyboardAccessoryBar", &KivraKeyboard::hideKeyboardAccessoryBar},
                                                               {"disableScroll", &KivraKeyboard::disableScroll},
                                                               {"close", &KivraKeyboard::close},
                                                               {"show", &KivraKeyboard::show}});
  return table;
}

// The base's destructor ends both subscriptions.
void KivraKeyboard::pluginInitialize() {
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(this, notifications::kKeyboardWillShow, nullptr, [this](const Notification& n) {
    auto delegate = commandDelegate();
    // The pointer form of any_cast gives null for another payload type instead of throwing, so
    // such a notification is ignored.
    const auto* frame = std::any_cast<platform::Rect>(&n.object);
    if (!delegate || !frame) return;
    // The container's view spans the screen from its origin: the frame's height is the same in both.
    double height = frame->height;
    // The flag is set before the event fires, so a page handler that reads it sees the new state.
    // The height goes in unquoted and arrives as a number, for example 216.
    delegate->evalJs(format("veyra.plugins.Keyboard.isVisible = true; veyra.fireWindowEvent('native.keyboardshow', { 'keyboardHeight': %@ }); ", {height}));
    // The same news under a second event name, for pages that listen to that one.
    delegate->evalJs(format("veyra.fireWindowEvent('native.showkeyboard', { 'keyboardHeight': %@ }); ", {height}));
  });
  center.addObserver(this, notifications::kKeyboardWillHide, nullptr, [this](const Notification&) {
    auto delegate = commandDelegate();
    if (!delegate) return;
    delegate->evalJs("veyra.plugins.Keyboard.isVisible = false; veyra.fireWindowEvent('native.keyboardhide'); ");
    delegate->evalJs("veyra.fireWindowEvent('native.hidekeyboard'); ");
  });
}

namespace {
// A null or missing first argument reads as false.
bool firstArgument(const VYRInvokedUrlCommand& command) {
  auto value = command.argumentAtIndex(0);
  return value && value->asBool();
}
}  // namespace

void KivraKeyboard::hideKeyboardAccessoryBar(const VYRInvokedUrlCommand& command) {
  // An empty argument list leaves the setting alone, whereas an explicit null turns it off,
  // because firstArgument reads null as false.
  if (!command.arguments().empty()) setHideKeyboardAccessoryBar(firstArgument(command));
}

void KivraKeyboard::disableScroll(const VYRInvokedUrlCommand& command) {
  if (!command.arguments().empty()) setDisableScroll(firstArgument(command));
}

void KivraKeyboard::close(const VYRInvokedUrlCommand&) {
  if (auto web = webView()) web->endEditing();
}

void KivraKeyboard::show(const VYRInvokedUrlCommand&) {
  logLine("Showing keyboard not supported in iOS due to platform limitations.");
}

void KivraKeyboard::setHideKeyboardAccessoryBar(bool hide) {
  // A repeated value stops here, so the web view does not swap its input view again for nothing.
  if (hide == _hideKeyboardAccessoryBar) return;
  if (auto web = webView()) web->setHidesInputAccessoryView(hide);
  _hideKeyboardAccessoryBar = hide;
}

void KivraKeyboard::setDisableScroll(bool disable) {
  if (disable == _disableScroll) return;
  auto web = webView();
  if (auto* scroll = web ? web->scrollView() : nullptr) {
    scroll->setScrollEnabled(!disable);
    if (disable) {
      // The current delegate must be read before it is replaced, or the hold would remember
      // itself. scrollHold_ owns the hold, since the scroll view's delegate is a weak pointer.
      scrollHold_ = std::make_shared<ScrollHold>(scroll->scrollDelegate());
      scroll->setScrollDelegate(scrollHold_);
    } else if (scrollHold_) {
      // The web view's own delegate, if it had one, takes over again.
      scroll->setScrollDelegate(scrollHold_->previous);
      // Comes last because it destroys the hold, and with it the remembered delegate read just
      // above.
      scrollHold_.reset();
    }
  }
  _disableScroll = disable;
}

}  // namespace vyr
