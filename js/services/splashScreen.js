// The launch cover over the app while its page starts. Feature "SplashScreen", class
// "VYRSplashScreen" (a start-up service, so that it covers the start). Neither action
// answers, so the calls return nothing.
veyra.defineModule('splashScreen', function (bridge) {
  return {
    // Puts the cover back up (nothing happens when it is up).
    show: function () { bridge.exec(null, null, 'SplashScreen', 'show', []); },
    // Takes the cover away, fading it when the app's preferences ask (FadeSplashScreen).
    hide: function () { bridge.exec(null, null, 'SplashScreen', 'hide', []); }
  };
});
