// Whether another app opens a URL, and opening it there. Features "AppAvailability" and
// "AppLauncher", classes of the same names. The services answer "no" as an error with false:
// here it resolves with false.
veyra.defineModule('appLauncher', function (bridge) {
  bridge.needs('AppAvailability', 'AppAvailability');
  bridge.needs('AppLauncher', 'AppLauncher');
  function yesOrNo(name, service, action) {
    return function (url) {
      if (typeof url !== 'string') throw new TypeError('veyra.appLauncher.' + name + ': the URL must be a text');
      return bridge.call(service, action, [url]).then(function () { return true; }, function (reason) {
        if (reason === false) return false;
        throw reason;
      });
    };
  }
  return {
    // Whether some app opens the URL (file: URLs never).
    canOpen: yesOrNo('canOpen', 'AppAvailability', 'checkAvailability'),
    // Opens the URL in the app that handles it; false when none does or it did not open.
    open: yesOrNo('open', 'AppLauncher', 'start')
  };
});
