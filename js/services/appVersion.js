// The app's name, identifier and version, from its Info.plist. Feature "AppVersion", class
// AppVersion. Each answer is null when the Info.plist lacks the key.
veyra.defineModule('appVersion', function (bridge) {
  bridge.needs('AppVersion', 'AppVersion');
  function ask(action) {
    return function () { return bridge.call('AppVersion', action, []); };
  }
  return {
    getAppName: ask('getAppName'),
    getPackageName: ask('getPackageName'),
    getVersionNumber: ask('getVersionNumber'),
    getVersionCode: ask('getVersionCode')
  };
});
