// Offers one of the app's files to other apps (the system's menu of apps and actions for its
// type). Feature "FileOpener", class FileOpener. Resolves once the menu shows; rejects with
// {status: "9", message: "File does not exist" | "Could not handle UTI"}.
veyra.defineModule('fileOpener', function (bridge) {
  bridge.needs('FileOpener', 'FileOpener');
  return {
    // fileUrl: a file: URL; typeIdentifier: the file's type (a MIME type on a desktop),
    // by default the one of its extension.
    open: function (fileUrl, typeIdentifier) {
      if (typeof fileUrl !== 'string') throw new TypeError('veyra.fileOpener.open: the file URL must be a text');
      if (typeIdentifier !== undefined && typeIdentifier !== null && typeof typeIdentifier !== 'string')
        throw new TypeError('veyra.fileOpener.open: the type identifier must be a text');
      var args = typeIdentifier === undefined || typeIdentifier === null ? [fileUrl] : [fileUrl, typeIdentifier];
      return bridge.call('FileOpener', 'open', args).then(function () {});
    }
  };
});
