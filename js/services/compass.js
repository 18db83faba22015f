// The device's heading, once or watched. Feature "Compass", class VYRCompass. The service
// reads getHeading [] and watchHeadingFilter [{filter}]; it keeps one watch, and a newer one
// ends the older with a last heading.
veyra.defineModule('compass', function (bridge) {
  bridge.needs('Compass', 'VYRCompass');
  var WATCH_OPTIONS = { filter: 'number' };
  var newestWatch = 0;
  return {
    getCurrentHeading: function () {
      return bridge.call('Compass', 'getHeading', []);
    },
    watchHeading: function (onHeading, onError, options) {
      var given = bridge.options('veyra.compass.watchHeading', options, WATCH_OPTIONS);
      var watch = ++newestWatch;
      return bridge.watch('Compass', 'watchHeadingFilter', [{ filter: given.filter === undefined ? 0 : given.filter }],
        onHeading, onError, function () {
          // Only the newest watch still runs on the host; stopping there would end it.
          if (watch === newestWatch) bridge.exec(null, null, 'Compass', 'stopHeading', []);
        });
    }
  };
});
