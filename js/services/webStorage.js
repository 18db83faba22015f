// The page's stored data (localStorage and IndexedDB), which the host backs up when the app
// goes to the background or ends, and restores at launch when it was lost. Feature
// "LocalStorage", class "VYRLocalStorage" (made by the host itself when "BackupWebStorage" is
// "cloud" or "local"). Each action answers once per stored item it copied, or once to say
// there was nothing to copy; the promise resolves with every answer, failures included.
veyra.defineModule('webStorage', function (bridge) {
  // The page's deletions reach the host as the page makes them: the engine writes them to its
  // files a moment later (localStorage only as it closes), and a restore of the backups must
  // not bring back what the page removed.
  function tell(store, what, name) {
    var args = name === undefined ? [store, what] : [store, what, String(name)];
    try {
      bridge.exec(null, null, 'LocalStorage', 'recordDeletion', args);
    } catch (e) {
      // The deletion itself goes ahead.
    }
  }
  function isLocalStorage(storage) {
    try {
      return storage === window.localStorage;
    } catch (e) {
      return false;
    }
  }
  if (typeof Storage !== 'undefined') {
    var clear = Storage.prototype.clear;
    var removeItem = Storage.prototype.removeItem;
    Storage.prototype.clear = function () {
      if (isLocalStorage(this)) tell('localStorage', 'clear');
      return clear.apply(this, arguments);
    };
    Storage.prototype.removeItem = function (key) {
      if (isLocalStorage(this)) tell('localStorage', 'removeItem', key);
      return removeItem.apply(this, arguments);
    };
  }
  if (typeof IDBFactory !== 'undefined') {
    var deleteDatabase = IDBFactory.prototype.deleteDatabase;
    IDBFactory.prototype.deleteDatabase = function (name) {
      tell('indexedDB', 'deleteDatabase', name);
      return deleteDatabase.apply(this, arguments);
    };
  }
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
