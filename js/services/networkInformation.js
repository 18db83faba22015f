// The connection type and its changes. Feature "NetworkStatus", class VYRConnection. The
// service answers getConnectionInfo [] at once and tells its latest caller every change, so
// the module keeps one such stream and shares it.
veyra.defineModule('networkInformation', function (bridge) {
  bridge.needs('NetworkStatus', 'VYRConnection');
  var current = null;
  var waiting = [];
  var listeners = [];
  var started = false;

  function start() {
    if (started) return;
    started = true;
    bridge.watch('NetworkStatus', 'getConnectionInfo', [], function (type) {
      current = type;
      waiting.splice(0).forEach(function (promise) { promise.resolve(type); });
      listeners.slice().forEach(function (listener) { listener(type); });
    }, function (error) {
      // The stream ended without a type (the app declares no such service): the askers hear
      // why, and the next one tries again.
      started = false;
      waiting.splice(0).forEach(function (promise) { promise.reject(error); });
    });
  }

  return {
    getConnectionType: function () {
      start();
      if (current !== null) return Promise.resolve(current);
      return new Promise(function (resolve, reject) { waiting.push({ resolve: resolve, reject: reject }); });
    },
    watchConnectionType: function (onChange) {
      if (typeof onChange !== 'function') throw new TypeError('veyra.networkInformation.watchConnectionType: a function for the changes is needed');
      start();
      listeners.push(onChange);
      if (current !== null) onChange(current);
      var cleared = false;
      return {
        clear: function () {
          if (cleared) return;
          cleared = true;
          listeners = listeners.filter(function (other) { return other !== onChange; });
        }
      };
    }
  };
});
