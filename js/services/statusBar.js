// The status bar. Feature "StatusBar", class "VYRStatusBar". The host reports on one events
// callback that `_ready` connects (again on each page): the bar's visibility as true or false,
// and a tap on the bar as {type: 'tap'}. The colour calls answer; the others do not.
veyra.defineModule('statusBar', function (bridge) {
  bridge.needs('StatusBar', 'VYRStatusBar');
  var listeners = { visibility: [], tap: [] };
  var connected = null;

  function heard(event) {
    if (typeof event === 'boolean') {
      statusBar.isVisible = event;
      listeners.visibility.slice().forEach(function (fn) { fn(event); });
    } else if (event && event.type === 'tap') {
      listeners.tap.slice().forEach(function (fn) { fn(); });
    }
  }

  function connect() {
    if (!connected) {
      connected = new Promise(function (resolve, reject) {
        bridge.watch('StatusBar', '_ready', [], function (event) {
          heard(event);
          if (typeof event === 'boolean') resolve(event);
        }, reject);
      });
    }
    return connected;
  }

  function listen(kind, name, fn) {
    if (typeof fn !== 'function') throw new TypeError('veyra.statusBar.' + name + ': the listener must be a function');
    listeners[kind].push(fn);
    connect();
    return {
      clear: function () {
        var at = listeners[kind].indexOf(fn);
        if (at >= 0) listeners[kind].splice(at, 1);
      }
    };
  }

  function plain(action) {
    return function () { bridge.exec(null, null, 'StatusBar', action, []); };
  }

  function colour(action, what) {
    return function (value) {
      if (typeof value !== 'string') throw new TypeError('veyra.statusBar.' + action + ': the ' + what + ' must be a text');
      return bridge.call('StatusBar', action, [value]).then(function () {});
    };
  }

  var statusBar = {
    // Whether the bar shows, as the host last said (true until it said otherwise).
    isVisible: true,
    // Connects the host's events; resolves with the bar's visibility at that moment.
    ready: connect,
    onVisibilityChange: function (fn) { return listen('visibility', 'onVisibilityChange', fn); },
    onTap: function (fn) { return listen('tap', 'onTap', fn); },
    // true: the web view lies under the bar; false: below it, the bar's area coloured.
    overlaysWebView: function (on) {
      if (typeof on !== 'boolean') throw new TypeError('veyra.statusBar.overlaysWebView: the argument must be true or false');
      bridge.exec(null, null, 'StatusBar', 'overlaysWebView', [on]);
    },
    styleDefault: plain('styleDefault'),
    styleLightContent: plain('styleLightContent'),
    styleBlackTranslucent: plain('styleBlackTranslucent'),
    styleBlackOpaque: plain('styleBlackOpaque'),
    // One of the host's names ("black", "darkGray", "lightGray", "white", "gray", "red", "green",
    // "blue", "cyan", "yellow", "magenta", "orange", "purple", "brown", "clear"); rejects others.
    backgroundColorByName: colour('backgroundColorByName', 'name'),
    // "#RRGGBB"; rejects other texts.
    backgroundColorByHexString: colour('backgroundColorByHexString', 'colour'),
    hide: plain('hide'),
    show: plain('show')
  };
  return statusBar;
});
