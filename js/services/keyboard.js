// The on-screen keyboard. Feature "Keyboard", class "KivraKeyboard". The host tells the page
// through window events ("native.keyboardshow" with keyboardHeight, "native.keyboardhide"),
// keeping keyboard.isVisible up to date; no action answers, so the calls return nothing.
veyra.defineModule('keyboard', function (bridge) {
  function flag(name, action) {
    return function (on) {
      if (typeof on !== 'boolean') throw new TypeError('veyra.keyboard.' + name + ': the argument must be true or false');
      bridge.exec(null, null, 'Keyboard', action, [on]);
    };
  }
  var keyboard = {
    // Whether the keyboard is up, as the host last said.
    isVisible: false,
    // Hides (true) or brings back (false) the bar above the keyboard.
    hideKeyboardAccessoryBar: flag('hideKeyboardAccessoryBar', 'hideKeyboardAccessoryBar'),
    // Stops (true) or allows again (false) the web view's scrolling.
    disableScroll: flag('disableScroll', 'disableScroll'),
    // Ends editing: the focused field lets go and the keyboard goes away.
    close: function () { bridge.exec(null, null, 'Keyboard', 'close', []); },
    // The host cannot bring a keyboard up; it says so in its log.
    show: function () { bridge.exec(null, null, 'Keyboard', 'show', []); }
  };
  // The host's scripts set veyra.plugins.Keyboard.isVisible.
  veyra.plugins = veyra.plugins || {};
  veyra.plugins.Keyboard = keyboard;
  return keyboard;
});
