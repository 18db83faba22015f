// The page's stored data (localStorage and IndexedDB), which the host backs up when the app
// goes to the background or ends, and restores at launch when it was lost. Feature
// "LocalStorage", class "VYRLocalStorage" (made by the host itself when "BackupWebStorage" is
// "cloud" or "local"). Each action answers once per stored item it copied, or once to say
// there was nothing to copy; the promise resolves with every answer, failures included.
veyra.defineModule('webStorage', function (bridge) {
  function answers(action) {
    return function () {
      return new Promise(function (resolve) {
        var heard = [];
        function hear(ok) {
          return function (message, more) {
            heard.push({ ok: ok, message: String(message) });
            if (!more) resolve(heard);
          };
        }
        bridge.exec(hear(true), hear(false), 'LocalStorage', action, []);
      });
    };
  }
  return {
    // Backs up now what changed since the last backup.
    backup: answers('backup'),
    // What the launch restored (restoring under the running engine would be undone by it).
    restore: answers('restore')
  };
});
