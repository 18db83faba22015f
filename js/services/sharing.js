// Shares texts, pictures, files and links: through the share sheet, mail, text messages, the
// social services, WhatsApp and Instagram, or into the photo album. Feature "Sharing", class
// Sharing. File sources are texts: "www/..." (the app's bundle), file URLs and paths inside the
// app's folders, data: URLs, "base64:NAME//CONTENT", http(s) URLs (fetched by the host).
veyra.defineModule('sharing', function (bridge) {
  bridge.needs('Sharing', 'Sharing');
  var Service = {
    Facebook: 'com.apple.social.facebook',
    Twitter: 'com.apple.social.twitter',
    SinaWeibo: 'com.apple.social.sinaweibo',
    TencentWeibo: 'com.apple.social.tencentweibo'
  };

  // The service reads absent values as JSON null; lists must hold texts.
  function texts(what, name, value) {
    if (value === undefined || value === null) return null;
    var list = typeof value === 'string' ? [value] : value;
    if (!Array.isArray(list) || list.some(function (item) { return typeof item !== 'string'; }))
      throw new TypeError(what + ': option "' + name + '" must be a text or a list of texts');
    return list;
  }

  // The options in the order the service reads its arguments, absent ones as null; `lists`
  // name the options that are lists of texts (a single text is a list of one).
  function args(what, options, fields, lists) {
    var rest = options, listed = {};
    if (options !== undefined && options !== null && typeof options === 'object' && !Array.isArray(options)) {
      rest = {};
      Object.keys(options).forEach(function (name) {
        if (lists.indexOf(name) >= 0) listed[name] = texts(what, name, options[name]);
        else rest[name] = options[name];
      });
    }
    var values = bridge.positional(what, rest, fields);
    Object.keys(fields).forEach(function (name, index) { if (name in listed) values[index] = listed[name]; });
    return values;
  }

  // "not available" is an answer, not a failure, for the questions.
  function answersNo(promise) {
    return promise.then(function () { return true; }, function (reason) {
      if (reason === 'not available') return false;
      throw reason;
    });
  }

  var SHARE = { message: 'string', subject: 'string', files: 'object', url: 'string' };
  var MAIL = { message: 'string', subject: 'string', to: 'object', cc: 'object', bcc: 'object', files: 'object' };
  var NAMED = { message: 'string', subject: 'string', files: 'object', url: 'string' };
  var SMS = { message: 'string', subject: 'string', image: 'string', phoneNumbers: 'object' };
  var HINTED = { message: 'string', subject: 'string', files: 'object', url: 'string', hint: 'string' };

  function named(action, what) {
    return function (options) { return bridge.call('Sharing', action, args(what, options, NAMED, ['files'])); };
  }

  return {
    Service: Service,

    // Whether this system has a share sheet.
    available: function () {
      return bridge.call('Sharing', 'available', []).then(function (one) { return one === 1; });
    },
    // Where the tablet share sheet points: x, y, width, height in the web view.
    setIPadPopupCoordinates: function (x, y, width, height) {
      bridge.exec(null, null, 'Sharing', 'setIPadPopupCoordinates', [[x, y, width, height].join(',')]);
    },
    // Resolves with whether the user's pick took the items (false when cancelled).
    share: function (options) {
      return bridge.call('Sharing', 'share', args('veyra.sharing.share', options, SHARE, ['files']));
    },
    canShareViaEmail: function () { return answersNo(bridge.call('Sharing', 'canShareViaEmail', [])); },
    // Resolves with whether the mail was sent (on a desktop: handed to the mail program).
    shareViaEmail: function (options) {
      return bridge.call('Sharing', 'shareViaEmail', args('veyra.sharing.shareViaEmail', options, MAIL, ['to', 'cc', 'bcc', 'files']));
    },
    // Resolves with whether the message was sent.
    shareViaSMS: function (options) {
      var values = args('veyra.sharing.shareViaSMS', options, SMS, ['phoneNumbers']);
      var fields = {};
      ['message', 'subject', 'image'].forEach(function (name, index) { if (values[index] !== null) fields[name] = values[index]; });
      return bridge.call('Sharing', 'shareViaSMS', [fields, values[3] ? values[3].join(',') : null]);
    },
    // target: "email", "sms", "whatsapp", "instagram" or one of Service.
    canShareVia: function (target) {
      if (typeof target !== 'string') throw new TypeError('veyra.sharing.canShareVia: the target must be a text');
      return answersNo(bridge.call('Sharing', 'canShareVia', [null, null, null, null, target]));
    },
    shareVia: function (service, options) {
      if (typeof service !== 'string') throw new TypeError('veyra.sharing.shareVia: the service must be a text');
      var values = args('veyra.sharing.shareVia', options, NAMED, ['files']);
      values.push(service);
      return bridge.call('Sharing', 'shareVia', values);
    },
    shareViaTwitter: named('shareViaTwitter', 'veyra.sharing.shareViaTwitter'),
    shareViaFacebook: named('shareViaFacebook', 'veyra.sharing.shareViaFacebook'),
    // Also puts the message on the pasteboard and shows the hint for a moment.
    shareViaFacebookWithPasteMessageHint: function (options) {
      var values = args('veyra.sharing.shareViaFacebookWithPasteMessageHint', options, HINTED, ['files']);
      return bridge.call('Sharing', 'shareViaFacebookWithPasteMessageHint', values);
    },
    // With a picture in files, resolves when the app menu closes; else once the text went over.
    shareViaWhatsApp: named('shareViaWhatsApp', 'veyra.sharing.shareViaWhatsApp'),
    // The first of files is the picture; the message is its caption.
    shareViaInstagram: named('shareViaInstagram', 'veyra.sharing.shareViaInstagram'),
    // One answer per saved picture: the promise settles with the first.
    saveToPhotoAlbum: function (files) {
      var list = texts('veyra.sharing.saveToPhotoAlbum', 'files', files);
      return bridge.call('Sharing', 'saveToPhotoAlbum', [list || []]);
    }
  };
});
