// The device's position, once or watched. Feature "Geolocation", class VYRLocation. The
// service reads getLocation [enableHighAccuracy] and addWatch [watch id, enableHighAccuracy].
veyra.defineModule('geolocation', function (bridge) {
  bridge.needs('Geolocation', 'VYRLocation');
  var POSITION_OPTIONS = { enableHighAccuracy: 'boolean' };
  var watches = 0;

  function highAccuracy(what, options) {
    return bridge.options(what, options, POSITION_OPTIONS).enableHighAccuracy === true;
  }

  return {
    getCurrentPosition: function (options) {
      return bridge.call('Geolocation', 'getLocation', [highAccuracy('veyra.geolocation.getCurrentPosition', options)]);
    },
    watchPosition: function (onPosition, onError, options) {
      var high = highAccuracy('veyra.geolocation.watchPosition', options);
      var watchId = 'veyra-watch-' + ++watches;
      return bridge.watch('Geolocation', 'addWatch', [watchId, high], onPosition, onError, function () {
        bridge.exec(null, null, 'Geolocation', 'clearWatch', [watchId]);
      });
    }
  };
});
