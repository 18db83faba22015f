'use strict';
// A small browser-like page for running veyra.js under node: a window that is the script's
// global, a document with events and iframes, a location, an XMLHttpRequest and a script
// message handler. Each records what the bridge did to it, so a test can read the signals.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const VEYRA_JS = fs.readFileSync(path.join(__dirname, '..', 'veyra.js'), 'utf8');

class Event {
  #type;
  #target = null;
  constructor(type) { this.#type = String(type); }
  get type() { return this.#type; }
  get target() { return this.#target; }
  setTarget(target) { this.#target = target; }
}

// Listener exceptions are reported, not thrown to the dispatcher, as in a browser. No private
// fields: the window is one, and the script reaches it through the context's global proxy.
class EventTarget {
  constructor(reportError) {
    this.listeners = new Map();
    this.reportError = reportError;
  }
  addEventListener(type, listener, options) {
    if (!listener) return;
    const list = this.listeners.get(type) || [];
    if (list.some((entry) => entry.listener === listener)) return;
    list.push({ listener, once: !!(options && options.once) });
    this.listeners.set(type, list);
  }
  removeEventListener(type, listener) {
    const list = this.listeners.get(type) || [];
    this.listeners.set(type, list.filter((entry) => entry.listener !== listener));
  }
  dispatchEvent(event) {
    if (event.target === null) event.setTarget(this);
    for (const entry of [...(this.listeners.get(event.type) || [])]) {
      if (entry.once) this.removeEventListener(event.type, entry.listener);
      try {
        if (typeof entry.listener === 'function') entry.listener.call(this, event);
        else entry.listener.handleEvent(event);
      } catch (e) {
        this.reportError(e);
      }
    }
    return true;
  }
}

class Element {
  constructor(tagName) {
    this.tagName = tagName.toUpperCase();
    this.style = {};
    this.parentNode = null;
    this.children = [];
  }
  appendChild(child) {
    if (child.parentNode) child.parentNode.removeChild(child);
    child.parentNode = this;
    this.children.push(child);
    return child;
  }
  removeChild(child) {
    this.children = this.children.filter((c) => c !== child);
    child.parentNode = null;
    return child;
  }
}

function openPage({
  href = 'file:///app/www/index.html',
  userAgent = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) (140230811652096)',
  messageHandler = true,
  readyState = 'complete',
  startUp = undefined,  // what the host sets before the page's scripts: {services: [...]}
} = {}) {
  const page = {
    posted: [],          // script messages
    answers: [],         // the messages' answers to give, in order
    requests: [],        // XMLHttpRequests, with their headers
    navigations: [],     // {via: 'frame' | 'hash', url | hash}
    consoleLines: [],    // {level, text} as the page's own console received them
    reportedErrors: [],  // listener exceptions the "browser" reported
    postMessageFails: false,
  };
  const reportError = (e) => page.reportedErrors.push(e);

  const documentElement = new Element('html');
  const body = documentElement.appendChild(new Element('body'));
  const document = new EventTarget(reportError);
  Object.assign(document, {
    readyState,
    documentElement,
    body,
    createElement(tagName) {
      const element = new Element(tagName);
      if (element.tagName === 'IFRAME') {
        let src = '';
        Object.defineProperty(element, 'src', {
          get: () => src,
          set: (url) => {
            src = String(url);
            // A detached frame loads nothing.
            if (element.parentNode) page.navigations.push({ via: 'frame', url: src });
          },
        });
      }
      return element;
    },
  });

  let fragment = new URL(href).hash.slice(1);
  const location = {
    get href() { return href.split('#')[0] + (fragment ? '#' + fragment : ''); },
    get hash() { return fragment ? '#' + fragment : ''; },
    set hash(value) {
      fragment = String(value).replace(/^#/, '');
      page.navigations.push({ via: 'hash', hash: fragment });
    },
  };

  class XMLHttpRequest {
    constructor() {
      this.headers = {};
      this.sent = false;
      this.onloadend = null;
      page.requests.push(this);
    }
    open(method, url, async) {
      Object.assign(this, { method, url, async });
    }
    setRequestHeader(name, value) {
      // Header values are byte strings without line breaks, as a browser insists.
      if (/[^\x20-\x7e\x80-\xff\t]/.test(value)) throw new TypeError('invalid header value for ' + name);
      this.headers[name] = value;
    }
    send() {
      this.sent = true;
    }
    finish(status) {
      this.status = status;
      if (this.onloadend) this.onloadend();
    }
  }

  const consoleObject = {};
  for (const level of ['log', 'info', 'warn', 'error']) {
    consoleObject[level] = (...args) => page.consoleLines.push({ level, text: args.map(String).join(' ') });
  }

  // The page's stored data: two storages of one class, and the IndexedDB factory (which
  // deletes at once).
  class Storage {
    constructor() { this.items = new Map(); }
    setItem(key, value) { this.items.set(String(key), String(value)); }
    getItem(key) { return this.items.has(String(key)) ? this.items.get(String(key)) : null; }
    removeItem(key) { this.items.delete(String(key)); }
    clear() { this.items.clear(); }
  }
  class IDBFactory {
    constructor() { this.names = new Set(); }
    deleteDatabase(name) { this.names.delete(String(name)); return {}; }
  }
  const window = new EventTarget(reportError);
  Object.assign(window, {
    document,
    location,
    navigator: { userAgent },
    console: consoleObject,
    XMLHttpRequest,
    Event,
    URL,
    Storage,
    IDBFactory,
    localStorage: new Storage(),
    sessionStorage: new Storage(),
    indexedDB: new IDBFactory(),
  });
  if (messageHandler) {
    window.webkit = {
      messageHandlers: {
        veyra: {
          // Answered as the host answers: page.answers[i](value) for the i-th message.
          postMessage(text) {
            if (page.postMessageFails) throw new Error('no receiver');
            page.posted.push(text);
            return new Promise((resolve) => page.answers.push(resolve));
          },
        },
      },
    };
  }
  if (startUp !== undefined) window.__veyraStartUp = startUp;
  window.window = window;
  const context = vm.createContext(window);

  page.window = context;
  page.document = document;
  page.veyra = () => context.veyra;
  page.exec = (...args) => context.veyra.exec(...args);
  // Evaluates a script as the host does, giving its completion value.
  page.evaluate = (script) => vm.runInContext(script, context);
  page.fetch = () => page.evaluate("veyra.require('veyra/exec').nativeFetchMessages()");
  page.fetchCommands = () => {
    const text = page.fetch();
    return text === '' ? [] : JSON.parse(text);
  };
  page.finishParsing = () => {
    document.readyState = 'interactive';
    document.dispatchEvent(new Event('DOMContentLoaded'));
  };
  page.load = () => vm.runInContext(VEYRA_JS, context, { filename: 'veyra.js' });
  page.load();
  return page;
}

// Lets the page's queued microtasks (the end-of-turn signal) run.
function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

module.exports = { openPage, settle };
