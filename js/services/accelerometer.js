// The device's acceleration as a stream. Feature "Accelerometer", class VYRAccelerometer. The
// service keeps one stream (start [] until stop []); the page's watches share it.
veyra.defineModule('accelerometer', function (bridge) {
  bridge.needs('Accelerometer', 'VYRAccelerometer');
  var listeners = [];
  var stream = null;

  function each(kind, value) {
    listeners.slice().forEach(function (listener) {
      if (listener[kind]) listener[kind](value);
    });
  }

  return {
    watchAcceleration: function (onAcceleration, onError) {
      if (typeof onAcceleration !== 'function') throw new TypeError('veyra.accelerometer.watchAcceleration: a function for the samples is needed');
      if (onError !== undefined && onError !== null && typeof onError !== 'function')
        throw new TypeError('veyra.accelerometer.watchAcceleration: the error callback must be a function');
      var listener = { sample: onAcceleration, error: onError || null };
      listeners.push(listener);
      if (!stream) {
        stream = bridge.watch('Accelerometer', 'start', [], function (sample) { each('sample', sample); }, function (error) {
          // The host ended the stream: every watch ends with it.
          stream = null;
          each('error', error);
          listeners = [];
        }, function () { bridge.exec(null, null, 'Accelerometer', 'stop', []); });
      }
      var cleared = false;
      return {
        clear: function () {
          if (cleared) return;
          cleared = true;
          listeners = listeners.filter(function (other) { return other !== listener; });
          if (!listeners.length && stream) {
            var ending = stream;
            stream = null;
            ending.clear();
          }
        }
      };
    }
  };
});
