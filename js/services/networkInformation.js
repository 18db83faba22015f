// The connection type and its changes. Feature "NetworkStatus", class VYRConnection. The
// service answers getConnectionInfo [] at once and tells its latest caller every change, so
// the module keeps one such stream and shares it.
veyra.defineModule('networkInformation', function (bridge) {
  var current = null;
  var waiting = [];
  var listeners = [];
  var started = false;

  function start() {
    if (started) return;
    started = true;
    bridge.watch('NetworkStatus', 'getConnectionInfo', [], function (type) {
      current = type;
      waiting.splice(0).forEach(function (resolve) { resolve(type); });
      listeners.slice().forEach(function (listener) { listener(type); });
    });
  }

  return {
    getConnectionType: function () {
      start();
      if (current !== null) return Promise.resolve(current);
      return new Promise(function (resolve) { waiting.push(resolve); });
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
