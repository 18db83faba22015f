// The desktop's clipboard text. Feature "Clipboard", class Clipboard.
veyra.defineModule('clipboard', function (bridge) {
  bridge.needs('Clipboard', 'Clipboard');
  return {
    readText: function () { return bridge.call('Clipboard', 'readText', []); },
    writeText: function (text) { return bridge.call('Clipboard', 'writeText', [text]); }
  };
});
