'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openPage } = require('../testing/fakePage.js');

const wrapped = (script) =>
  `try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){${script}})}catch(e){console.log('exeption nativeEvalAndFetch : '+e);};`;

test('deviceready waits for the document, then reaches earlier and later listeners once each', () => {
  const page = openPage({ readyState: 'loading' });
  const heard = [];
  page.document.addEventListener('deviceready', (e) => heard.push(['early', e.type]));
  assert.deepEqual(heard, []);
  page.finishParsing();
  assert.deepEqual(heard, [['early', 'deviceready']]);

  page.document.addEventListener('deviceready', (e) => heard.push(['late', e.type]));
  page.document.addEventListener('deviceready', { handleEvent: (e) => heard.push(['object', e.type]) });
  page.document.addEventListener('deviceready', () => heard.push(['once']), { once: true });
  assert.deepEqual(heard, [['early', 'deviceready'], ['late', 'deviceready'], ['object', 'deviceready'], ['once']]);
});

test('a page already parsed when veyra.js runs is ready at once', () => {
  const page = openPage({ readyState: 'complete' });
  let ready = false;
  page.document.addEventListener('deviceready', () => { ready = true; });
  assert.ok(ready);
});

test("the host's handleOpenURL script reaches the page's function after deviceready", () => {
  const page = openPage({ readyState: 'loading' });
  page.evaluate('var opened = []; function handleOpenURL(url) { opened.push(url); }');
  const script = (url) =>
    `document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { handleOpenURL("${url}");}});`;
  page.evaluate(script('showcase://early'));
  assert.deepEqual([...page.window.opened], []);
  page.finishParsing();
  page.evaluate(script('showcase://late'));
  assert.deepEqual([...page.window.opened], ['showcase://early', 'showcase://late']);
});

test('life-cycle events from the host scripts reach document listeners; pause is sticky', () => {
  const page = openPage();
  const heard = [];
  for (const name of ['pause', 'resume', 'resign', 'active']) page.document.addEventListener(name, () => heard.push(name));
  for (const script of ["veyra.fireDocumentEvent('resign');", "veyra.fireDocumentEvent('pause', null, true);",
    "veyra.fireDocumentEvent('resume');", "veyra.fireDocumentEvent('active');"]) {
    assert.equal(page.evaluate(wrapped(script)), '');
  }
  assert.deepEqual(heard, ['resign', 'pause', 'resume', 'active']);

  let latePause = false;
  let lateResume = false;
  page.document.addEventListener('pause', () => { latePause = true; });
  page.document.addEventListener('resume', () => { lateResume = true; });
  assert.ok(latePause);
  assert.ok(!lateResume);
});

test('event data become event properties; the event keeps its own', () => {
  const page = openPage();
  let doc;
  let win;
  page.document.addEventListener('keyboardWillShow', (e) => { doc = e; });
  page.window.addEventListener('batterystatus', (e) => { win = e; });
  page.evaluate(wrapped("veyra.fireDocumentEvent('keyboardWillShow', {keyboardHeight: 260, type: 'spoof'});"));
  page.evaluate(wrapped("veyra.fireWindowEvent('batterystatus', {level: 80, isPlugged: true});"));
  assert.equal(doc.keyboardHeight, 260);
  assert.equal(doc.type, 'keyboardWillShow');
  assert.equal(win.level, 80);
  assert.equal(win.isPlugged, true);
});

test('a sticky event whose late listener throws is reported, and later listeners still hear it', () => {
  const page = openPage();
  page.veyra().console.setForwarding(false);
  let heard = false;
  page.document.addEventListener('deviceready', () => { throw new Error('listener bug'); });
  page.document.addEventListener('deviceready', () => { heard = true; });
  assert.ok(heard);
  assert.ok(page.consoleLines.some((l) => l.level === 'error' && /listener of deviceready threw: Error: listener bug/.test(l.text)));
});
