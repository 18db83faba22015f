/*
 * veyra.js: the page side of the Veyra bridge, and a promise-based API for the host's
 * services. One file for the page: <script src="veyra.js"></script>, or as an ES module,
 * import veyra from './veyra.mjs' (or from 'veyra' once installed as a package).
 *
 * What the host evaluates in the page, and what it gets back:
 *   veyra.require('veyra/exec').nativeFetchMessages()
 *       the JSON text of every command queued since the last fetch ("" when none); forgets them.
 *   veyra.require('veyra/exec').nativeCallback(callbackId, status, message, keepCallback)
 *       delivers one result: status 1 calls the success callback, 0 (no result) calls nothing
 *       and keeps the callbacks, any other status calls the fail callback. The callbacks are
 *       dropped afterwards unless keepCallback is true (or the status is 0); the callback's
 *       second argument is keepCallback, true when more results follow. Returns the commands
 *       queued meanwhile, as nativeFetchMessages does.
 *   veyra.require('veyra/exec').nativeEvalAndFetch(func)
 *       runs func (an exception is written to the console), then returns the queued commands.
 *   veyra.fireDocumentEvent(name, data, sticky), veyra.fireWindowEvent(name, data)
 *       dispatch an event whose properties are copied from data; a sticky document event also
 *       reaches listeners added later (deviceready, and "pause" as the host fires it).
 *   veyra.callbackSuccess(callbackId, result), veyra.callbackError(callbackId, result)
 *       the older services' form, result = {"status", "message", "keepCallback"}; the success
 *       form follows the status as nativeCallback does, the error form always calls fail.
 *
 * Start-up data: before the page's own scripts the host sets window.__veyraStartUp to
 *   {"services": [names]}, the services (config.xml's <feature> names, in lower case) the app
 *   declares. A page without it (another engine, a test page) is checked for nothing.
 *
 * A script message may also be answered (the promise postMessage returns) with results ready
 * by then: the JSON text of a list of nativeCallback's argument lists, delivered in order as
 * nativeCallback delivers each; commands their callbacks queue leave by the next signal.
 *
 * A command is the JSON array [callbackId, service, action, args]. callbackId is the service
 * name (stripped to A-Z a-z 0-9 . _ -) followed by a counter, at most 100 characters, or null
 * when the command has neither callback. Top-level ArrayBuffer and typed-array arguments travel
 * as {"VYRType":"ArrayBuffer","data":base64}; results in that form arrive as ArrayBuffers, and
 * {"VYRType":"MultiPart","messages":[...]} arrives as an array of the decoded parts.
 *
 * Signals. Commands queued in one script turn leave in one signal, at the end of the turn;
 * a signal that leaves the commands for the host to fetch is not repeated until the host has
 * fetched. veyra.setBridgeMode(name) chooses the signal, veyra.bridgeMode() tells it:
 *   "message"         window.webkit.messageHandlers.veyra.postMessage(batch); the default when
 *                     that handler exists.
 *   "tandle"          a hidden iframe navigates to "tandle://ready"; the host fetches. The default
 *                     otherwise: every host decides navigations, so it needs nothing else.
 *   "exec"            an XMLHttpRequest for "/!tandle_exec" (resolved against the page's URL)
 *                     with the headers "cmds" (the batch, non-ASCII written as \u escapes),
 *                     "rc" and "vc".
 *   "poke"            the same request without "cmds"; the host fetches.
 *   "fragment"        location.hash = "%02"; the host fetches.
 *   "fragment-batch"  location.hash = "%01" + encodeURIComponent(batch).
 * "rc" numbers the pokes of this page from 1 (the host opens its sequence at 1 after each page
 * load and ignores numbers it has seen); a request carrying "cmds" shows the next number without
 * taking it. "vc" is the number after the last "(" of navigator.userAgent, sent when there is one.
 *
 * Page API. Each service has a page module, veyra.<name> (also veyra.require('veyra/<name>')),
 * written in js/services/<name>.js with its types beside it in <name>.d.ts; the build puts
 * the modules into veyra.js at the mark near the end of this file (see js/README.md).
 * A call returns a promise, resolved with the result's message or rejected with it; options
 * are named fields, and the ones left out take the service's own defaults; an option the
 * service does not know, or of the wrong type, throws a TypeError at the call. A stream is
 * a handle whose clear() ends it. The console stays here, in the bridge:
 *   console.log/info/warn/error             also sent to "Console" (class VYRLogger), action
 *                                           logLevel [level, text], levels "LOG", "INFO",
 *                                           "WARN", "ERROR"; uncaught errors and unhandled
 *                                           rejections go as "ERROR" lines ending in
 *                                           " (source:line)"; veyra.console.setForwarding(false)
 *                                           stops that (for apps without the Console feature).
 * veyra.defineModule(name, factory) adds a module; factory(bridge) gives it, where bridge has
 *   exec, call(service, action, args) -> promise,
 *   watch(service, action, args, onResult, onError, stop) -> {clear()},
 *   needs(feature, className): the module reaches that service. A call or a stream of a service
 *   the start-up data does not list fails at once, the promise rejected (the stream's onError
 *   called, or watch throwing without one) with an Error naming the <feature> line to add to
 *   config.xml; exec itself stays silent about unknown services, as the host is.
 *   options(what, options, fields) -> the checked options, and
 *   positional(what, options, fields) -> the options as the argument list (null where absent),
 *   fields being {name: 'number' | 'boolean' | 'string' | 'object' | [allowed values]} in
 *   argument order.
 * Modules for veyra.require: "veyra/exec" (exec with the three native entries), "veyra/console",
 * and one per service.
 */
(function () {
  'use strict';

  var window = this;
  // Loaded twice: the first copy holds the callbacks the host will answer, keep it.
  if (window.veyra) return;

  var document = window.document;
  var console = window.console;

  // ---- byte buffers ------------------------------------------------------------------

  var ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  var DECODE = {};
  for (var d = 0; d < ALPHABET.length; d++) DECODE[ALPHABET.charCodeAt(d)] = d;

  function base64Encode(bytes) {
    var out = [];
    var i = 0;
    for (; i + 2 < bytes.length; i += 3) {
      var n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
      out.push(ALPHABET[n >> 18] + ALPHABET[(n >> 12) & 63] + ALPHABET[(n >> 6) & 63] + ALPHABET[n & 63]);
    }
    if (bytes.length - i === 1) {
      var one = bytes[i] << 16;
      out.push(ALPHABET[one >> 18] + ALPHABET[(one >> 12) & 63] + '==');
    } else if (bytes.length - i === 2) {
      var two = (bytes[i] << 16) | (bytes[i + 1] << 8);
      out.push(ALPHABET[two >> 18] + ALPHABET[(two >> 12) & 63] + ALPHABET[(two >> 6) & 63] + '=');
    }
    return out.join('');
  }

  // Lenient like the host's decoder: anything outside the alphabet is skipped, a dangling
  // sixth of a byte is dropped.
  function base64Decode(text) {
    var bytes = new Uint8Array(Math.ceil(text.length * 3 / 4));
    var length = 0, bits = 0, acc = 0;
    for (var i = 0; i < text.length; i++) {
      var value = DECODE[text.charCodeAt(i)];
      if (value === undefined) continue;
      acc = ((acc << 6) | value) & 0xffff;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes[length++] = (acc >> bits) & 0xff;
      }
    }
    return bytes.buffer.slice(0, length);
  }

  // Tags, not instanceof: buffers made in another frame count too.
  function isArrayBuffer(value) {
    return Object.prototype.toString.call(value) === '[object ArrayBuffer]';
  }

  function encodeArgument(value) {
    if (isArrayBuffer(value)) return { VYRType: 'ArrayBuffer', data: base64Encode(new Uint8Array(value)) };
    if (ArrayBuffer.isView(value)) {
      var view = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
      return { VYRType: 'ArrayBuffer', data: base64Encode(view) };
    }
    return value;
  }

  function decodeMessage(message) {
    if (!message || typeof message !== 'object') return message;
    if (message.VYRType === 'ArrayBuffer' && typeof message.data === 'string') return base64Decode(message.data);
    if (message.VYRType === 'MultiPart' && Array.isArray(message.messages)) return message.messages.map(decodeMessage);
    return message;
  }

  // ---- reporting ---------------------------------------------------------------------

  function describe(value) {
    if (typeof value === 'string') return value;
    if (value instanceof Error || (value && typeof value === 'object' && 'message' in value && 'name' in value))
      return String(value);
    try {
      var json = JSON.stringify(value);
      if (json !== undefined) return json;
    } catch (e) { /* cyclic or BigInt: fall back to the plain text form */ }
    return String(value);
  }

  // Page code that throws must not stop the bridge: report and go on. The report goes through
  // the console, so it also reaches the host's log when forwarding is on.
  function runGuarded(what, fn, self, argument, more) {
    try {
      fn.call(self, argument, more);
    } catch (e) {
      console.error('veyra: ' + what + ' threw: ' + describe(e));
    }
  }

  // ---- commands and callbacks ----------------------------------------------------------

  var queue = [];          // JSON texts of the queued commands
  var callbacks = new Map();
  // A random start: a late result for the previous page's identifier does not reach a new one.
  var callbackCounter = Math.floor(Math.random() * 1000000000);

  function nextCallbackId(service) {
    var number = String(callbackCounter++);
    return service.replace(/[^A-Za-z0-9._-]/g, '').slice(0, 100 - number.length) + number;
  }

  function checkCallback(fn, name) {
    if (fn !== undefined && fn !== null && typeof fn !== 'function')
      throw new TypeError('veyra.exec: the ' + name + ' callback must be a function');
  }

  function exec(success, fail, service, action, args) {
    queueCommand(success, fail, service, action, args);
  }

  // Queues the command and gives its callback identifier (null when it has no callback).
  function queueCommand(success, fail, service, action, args) {
    checkCallback(success, 'success');
    checkCallback(fail, 'fail');
    if (typeof service !== 'string' || service === '') throw new TypeError('veyra.exec: the service must be a non-empty text');
    if (typeof action !== 'string' || action === '') throw new TypeError('veyra.exec: the action must be a non-empty text');
    if (args === undefined || args === null) args = [];
    else if (!Array.isArray(args)) throw new TypeError('veyra.exec: the arguments must be an array');
    var callbackId = success || fail ? nextCallbackId(service) : null;
    // Written now, so an argument JSON cannot hold (a cycle, a BigInt) fails this call
    // instead of spoiling the whole batch later.
    var text = JSON.stringify([callbackId, service, action, args.map(encodeArgument)]);
    if (callbackId !== null) callbacks.set(callbackId, { success: success || null, fail: fail || null });
    queue.push(text);
    scheduleSignal();
    return callbackId;
  }

  function takeBatch() {
    awaitingFetch = false;
    if (queue.length === 0) return '';
    var text = '[' + queue.join(',') + ']';
    queue = [];
    return text;
  }

  function roadOf(status) {
    if (status === 1) return 'success';
    if (status === 0) return 'none';
    return 'fail';
  }

  function settle(callbackId, road, message, keepCallback) {
    var entry = callbacks.get(callbackId);
    if (!entry) return;
    if (road !== 'none' && !keepCallback) callbacks.delete(callbackId);
    var fn = road === 'success' ? entry.success : road === 'fail' ? entry.fail : null;
    if (fn) runGuarded('callback ' + callbackId, fn, null, decodeMessage(message), keepCallback);
  }

  function nativeFetchMessages() {
    return takeBatch();
  }

  function nativeCallback(callbackId, status, message, keepCallback) {
    settle(String(callbackId), roadOf(Number(status)), message, !!keepCallback);
    return takeBatch();
  }

  function deliverAnswer(answer) {
    if (typeof answer !== 'string' || answer === '') return;
    var results;
    try {
      results = JSON.parse(answer);
    } catch (e) {
      originalConsole.error.call(console, 'veyra: an answer of the host could not be read: ' + describe(e));
      return;
    }
    results.forEach(function (r) { settle(String(r[0]), roadOf(Number(r[1])), r[2], !!r[3]); });
  }

  function nativeEvalAndFetch(func) {
    try {
      func();
    } catch (e) {
      console.log('exeption nativeEvalAndFetch : ' + e);
    }
    return takeBatch();
  }

  // The host writes null here when it could not encode the result.
  function callbackSuccess(callbackId, result) {
    result = result || {};
    settle(String(callbackId), roadOf(Number(result.status)), result.message, !!result.keepCallback);
  }

  function callbackError(callbackId, result) {
    result = result || {};
    settle(String(callbackId), 'fail', result.message, !!result.keepCallback);
  }

  // ---- signals -----------------------------------------------------------------------

  var signalScheduled = false;
  var awaitingFetch = false;   // a signal went out that leaves the commands for the host to fetch
  var pokeCount = 0;
  var frame = null;

  function messageHandler() {
    var webkit = window.webkit;
    return webkit && webkit.messageHandlers && webkit.messageHandlers.veyra;
  }

  function containerIdentity() {
    var agent = String((window.navigator && window.navigator.userAgent) || '');
    var paren = agent.lastIndexOf('(');
    if (paren < 0) return null;
    var match = /^\s*([+-]?\d+)/.exec(agent.slice(paren + 1));
    return match ? match[1] : null;
  }

  // Header values are byte strings; \u escapes keep the batch ASCII and the JSON unchanged.
  function asciiJson(text) {
    return text.replace(/[\u007f-\uffff]/g, function (c) {
      return '\\u' + ('000' + c.charCodeAt(0).toString(16)).slice(-4);
    });
  }

  function sendExecRequest(batch) {
    var xhr = new window.XMLHttpRequest();
    xhr.open('GET', new window.URL('/!tandle_exec', window.location.href).href, true);
    var number = batch === null ? ++pokeCount : pokeCount + 1;
    xhr.setRequestHeader('rc', String(number));
    var identity = containerIdentity();
    if (identity !== null) xhr.setRequestHeader('vc', identity);
    if (batch === null) {
      // The host has the poke once the request ends (it may not have fetched yet); a later
      // burst may poke again rather than wait for a fetch that an ignored poke never brings.
      xhr.onloadend = function () { if (number === pokeCount) awaitingFetch = false; };
    } else {
      // The host takes the batch without claiming the request, so its failure is expected.
      xhr.setRequestHeader('cmds', asciiJson(batch));
    }
    xhr.send();
  }

  // An engine without answers to messages gives no promise.
  function takeAnswer(answer) {
    if (answer && typeof answer.then === 'function') answer.then(deliverAnswer, function () {});
  }

  function navigateFrame(url) {
    // Page code may have emptied the document (body.innerHTML = ...); a detached frame
    // navigates nowhere, so put it back.
    if (!frame) {
      frame = document.createElement('iframe');
      frame.style.display = 'none';
    }
    if (!frame.parentNode) document.documentElement.appendChild(frame);
    frame.src = url;
  }

  var modes = {
    'message': { carries: true, send: function (batch) { takeAnswer(messageHandler().postMessage(batch)); } },
    'tandle': { carries: false, send: function () { navigateFrame('tandle://ready'); } },
    'exec': { carries: true, send: function (batch) { sendExecRequest(batch); } },
    'poke': { carries: false, send: function () { sendExecRequest(null); } },
    'fragment': { carries: false, send: function () { window.location.hash = '%02'; } },
    'fragment-batch': { carries: true, send: function (batch) { window.location.hash = '%01' + encodeURIComponent(batch); } }
  };
  var modeName = messageHandler() ? 'message' : 'tandle';

  function scheduleSignal() {
    if (signalScheduled) return;
    signalScheduled = true;
    Promise.resolve().then(signal);
  }

  // A failed signal is reported on the page's own console only: forwarding the report would
  // queue a command, signal again and fail again, for ever.
  function reportSignalFailure(e) {
    originalConsole.error.call(console, 'veyra: the "' + modeName + '" signal failed, the commands wait for the next one: ' + describe(e));
  }

  var kMessagePieceLength = 512 * 1024;

  // Consecutive runs of commands (JSON texts) of at most `length` characters each; a longer
  // command stands alone.
  function inPieces(commands, length) {
    var pieces = [], piece = [], size = 0;
    commands.forEach(function (command) {
      if (piece.length && size + command.length + 1 > length) {
        pieces.push(piece);
        piece = [];
        size = 0;
      }
      piece.push(command);
      size += command.length + 1;
    });
    if (piece.length) pieces.push(piece);
    return pieces;
  }

  function signal() {
    signalScheduled = false;
    if (queue.length === 0 || awaitingFetch) return;
    var mode = modes[modeName];
    if (mode.carries) {
      var taken = queue;
      queue = [];
      // Script messages go out in pieces of about half a megabyte, so that the host parses
      // and runs one piece while the page still sends the next.
      var pieces = modeName === 'message' ? inPieces(taken, kMessagePieceLength) : [taken];
      for (var i = 0; i < pieces.length; i++) {
        try {
          mode.send('[' + pieces[i].join(',') + ']');
        } catch (e) {
          queue = [].concat.apply([], pieces.slice(i)).concat(queue);
          reportSignalFailure(e);
          return;
        }
      }
    } else {
      awaitingFetch = true;
      try {
        mode.send();
      } catch (e) {
        awaitingFetch = false;
        reportSignalFailure(e);
      }
    }
  }

  function setBridgeMode(name) {
    if (!Object.prototype.hasOwnProperty.call(modes, name))
      throw new Error('veyra.setBridgeMode: unknown mode "' + name + '" (one of ' + Object.keys(modes).join(', ') + ')');
    if (name === 'message' && !messageHandler())
      throw new Error('veyra.setBridgeMode: the page has no window.webkit.messageHandlers.veyra');
    modeName = name;
    awaitingFetch = false;
    if (queue.length) scheduleSignal();
  }

  // ---- events ------------------------------------------------------------------------

  var stickyEvents = new Map();

  function makeEvent(name, data) {
    var event = new window.Event(name);
    if (data && typeof data === 'object') {
      Object.keys(data).forEach(function (key) {
        // The event's own properties (type, target...) are read-only.
        if (!(key in event)) event[key] = data[key];
      });
    }
    return event;
  }

  function invokeListener(listener, event) {
    if (typeof listener === 'function') runGuarded('listener of ' + event.type, listener, document, event);
    else if (listener && typeof listener.handleEvent === 'function')
      runGuarded('listener of ' + event.type, listener.handleEvent, listener, event);
  }

  var addDocumentListener = document.addEventListener;
  document.addEventListener = function (type, listener, options) {
    var sticky = stickyEvents.get(type);
    var once = !!(options && typeof options === 'object' && options.once);
    if (!(sticky && once)) addDocumentListener.call(this, type, listener, options);
    if (sticky) invokeListener(listener, sticky);
  };

  function fireDocumentEvent(name, data, sticky) {
    var event = makeEvent(name, data);
    if (sticky) stickyEvents.set(name, event);
    document.dispatchEvent(event);
  }

  function fireWindowEvent(name, data) {
    window.dispatchEvent(makeEvent(name, data));
  }

  // ---- console forwarding --------------------------------------------------------------

  var LEVELS = { log: 'LOG', info: 'INFO', warn: 'WARN', error: 'ERROR' };
  var originalConsole = {};
  var forwardingOn = true;
  var forwarding = false;   // inside a forward: whatever logs now stays on the page

  // The text is written within the guard: page code it runs (toJSON) logs on the page only.
  function forward(level, textOf) {
    if (!forwardingOn || forwarding) return;
    forwarding = true;
    try {
      exec(null, null, 'Console', 'logLevel', [level, textOf()]);
    } catch (e) {
      originalConsole.error.call(console, 'veyra: console forwarding failed: ' + describe(e));
    } finally {
      forwarding = false;
    }
  }

  Object.keys(LEVELS).forEach(function (method) {
    var original = typeof console[method] === 'function' ? console[method] : function () {};
    originalConsole[method] = original;
    console[method] = function () {
      original.apply(console, arguments);
      var values = arguments;
      forward(LEVELS[method], function () { return Array.prototype.map.call(values, describe).join(' '); });
    };
  });

  // Errors nobody caught reach the host's log as the console's errors do, with where they
  // came from: " (source:line)".
  function origin(source, line) {
    return source ? ' (' + source + ':' + (line || 0) + ')' : '';
  }
  if (typeof window.addEventListener === 'function') {
    window.addEventListener('error', function (event) {
      forward('ERROR', function () { return String(event.message || describe(event.error)) + origin(event.filename, event.lineno); });
    });
    window.addEventListener('unhandledrejection', function (event) {
      forward('ERROR', function () {
        var reason = event.reason;
        var where = reason && typeof reason === 'object' ? origin(reason.sourceURL, reason.line) : '';
        return 'Unhandled promise rejection: ' + describe(reason) + where;
      });
    });
  }

  // ---- page modules ----------------------------------------------------------------------

  var startUp = window.__veyraStartUp;
  var declaredServices = startUp && Array.isArray(startUp.services) ? new Set(startUp.services) : null;
  var serviceClasses = new Map();   // feature name in lower case -> [feature name, class name]

  function needs(feature, className) {
    if (typeof feature !== 'string' || typeof className !== 'string') throw new TypeError('veyra: needs(feature, className) takes two texts');
    serviceClasses.set(feature.toLowerCase(), [feature, className]);
  }

  // The Error for a service the app does not declare, or null when it does (or nobody said).
  function missingService(service) {
    if (!declaredServices || typeof service !== 'string' || declaredServices.has(service.toLowerCase())) return null;
    var known = serviceClasses.get(service.toLowerCase());
    var line = '<feature name="' + (known ? known[0] : service) + '"><param name="ios-package" value="' +
               (known ? known[1] : 'ITS_CLASS') + '" /></feature>';
    return new Error('veyra: the app declares no service "' + service + '": add ' + line + ' to config.xml' +
                     (known ? '' : ' (ITS_CLASS being the service\'s class name)'));
  }

  function call(service, action, args) {
    var missing = missingService(service);
    if (missing) return Promise.reject(missing);
    return new Promise(function (resolve, reject) { exec(resolve, reject, service, action, args); });
  }

  // A stream: one command whose callback the host keeps, so that it delivers many results.
  // clear() drops the callback (nothing reaches the listeners afterwards), then runs `stop`,
  // typically a command that ends the stream on the host's side; clearing again does nothing.
  function watch(service, action, args, onResult, onError, stop) {
    if (typeof onResult !== 'function') throw new TypeError('veyra: a stream needs a function for its results');
    checkCallback(onError, 'error');
    var missing = missingService(service);
    if (missing && !onError) throw missing;
    if (missing) {
      var told = true;
      Promise.resolve().then(function () { if (told) onError(missing); });
      return { clear: function () { told = false; } };
    }
    var callbackId = queueCommand(onResult, onError || null, service, action, args);
    var ended = false;
    return {
      clear: function () {
        if (ended) return;
        ended = true;
        callbacks.delete(callbackId);
        if (stop) stop();
      }
    };
  }

  function typeName(value) {
    if (value === null) return 'null';
    return Array.isArray(value) ? 'array' : typeof value;
  }

  var KINDS = { number: 'a finite number', boolean: 'true or false', string: 'a text', object: 'an object' };

  // The named options a page gave, checked against `fields` ({name: 'number' | 'boolean' |
  // 'string' | 'object' | [allowed values]}). Options left out, undefined or null are absent.
  function checkedOptions(what, options, fields) {
    if (options === undefined || options === null) return {};
    if (typeName(options) !== 'object') throw new TypeError(what + ': the options must be an object, not ' + typeName(options));
    var given = {};
    Object.keys(options).forEach(function (name) {
      var value = options[name];
      if (!Object.prototype.hasOwnProperty.call(fields, name))
        throw new TypeError(what + ': unknown option "' + name + '" (known: ' + Object.keys(fields).join(', ') + ')');
      if (value === undefined || value === null) return;
      var field = fields[name];
      if (Array.isArray(field)) {
        if (field.indexOf(value) < 0)
          throw new TypeError(what + ': option "' + name + '" must be one of ' + field.join(', ') + ', not ' + describe(value));
      } else if (typeName(value) !== field || (field === 'number' && !isFinite(value))) {
        throw new TypeError(what + ': option "' + name + '" must be ' + KINDS[field] + ', not ' + describe(value));
      }
      given[name] = value;
    });
    return given;
  }

  // For services that read positional arguments: the options in the order of `fields`, each
  // absent one as null, which the service reads as its own default.
  function positional(what, options, fields) {
    var given = checkedOptions(what, options, fields);
    return Object.keys(fields).map(function (name) {
      return Object.prototype.hasOwnProperty.call(given, name) ? given[name] : null;
    });
  }

  // ---- modules and the global ------------------------------------------------------------

  exec.nativeFetchMessages = nativeFetchMessages;
  exec.nativeCallback = nativeCallback;
  exec.nativeEvalAndFetch = nativeEvalAndFetch;

  var consoleModule = {
    setForwarding: function (on) { forwardingOn = !!on; }
  };

  var modules = {
    'veyra/exec': exec,
    'veyra/console': consoleModule
  };

  // What a page module is given to reach its service.
  var bridge = {
    exec: exec,
    call: call,
    watch: watch,
    needs: needs,
    options: checkedOptions,
    positional: positional
  };

  var veyra = {
    exec: exec,
    require: function (name) {
      if (!Object.prototype.hasOwnProperty.call(modules, name)) throw new Error('veyra.require: no module "' + name + '"');
      return modules[name];
    },
    defineModule: defineModule,
    setBridgeMode: setBridgeMode,
    bridgeMode: function () { return modeName; },
    fireDocumentEvent: fireDocumentEvent,
    fireWindowEvent: fireWindowEvent,
    callbackSuccess: callbackSuccess,
    callbackError: callbackError,
    console: consoleModule
  };

  // A service's page module: veyra[name] and veyra.require('veyra/' + name) become what
  // factory(bridge) returns.
  function defineModule(name, factory) {
    if (typeof name !== 'string' || !/^[a-z][A-Za-z0-9]*$/.test(name))
      throw new TypeError('veyra.defineModule: the name must be a camelCase identifier, not ' + describe(name));
    if (Object.prototype.hasOwnProperty.call(veyra, name)) throw new Error('veyra.defineModule: "' + name + '" is taken');
    if (typeof factory !== 'function') throw new TypeError('veyra.defineModule: the factory must be a function');
    var module = factory(bridge);
    veyra[name] = module;
    modules['veyra/' + name] = module;
    return module;
  }

  window.veyra = veyra;

  // The services' page modules (js/services/*.js) follow here in the built veyra.js.
  // @services@

  // The bridge is up as soon as this file has run; deviceready waits for the document so that
  // its listeners may touch the page, and stays sticky for those added later.
  function announceReady() { fireDocumentEvent('deviceready', null, true); }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', announceReady);
  else announceReady();
}).call(globalThis);
