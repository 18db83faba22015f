'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openPage } = require('../testing/fakePage.js');

// Queues one command with recording callbacks and gives its identifier.
function command(page, service = 'Device') {
  const calls = [];
  // Cloned into this realm, so that deepEqual compares values and not the page's prototypes.
  page.exec((m) => calls.push(['success', structuredClone(m)]), (m) => calls.push(['fail', structuredClone(m)]), service, 'act', []);
  const [[id]] = page.fetchCommands();
  return { id, calls };
}

// The host's script, as it writes it.
function nativeCallback(page, id, status, messageJson, keep) {
  return page.evaluate(`veyra.require('veyra/exec').nativeCallback('${id}',${status},${messageJson},${keep})`);
}

test('the status picks the callback; the callbacks go unless kept', () => {
  const rows = [
    { status: 1, message: '{"a":[1,2]}', keep: 0, first: [['success', { a: [1, 2] }]], kept: false },
    { status: 9, message: '"went wrong"', keep: 0, first: [['fail', 'went wrong']], kept: false },
    { status: 8, message: '{"code":20}', keep: 0, first: [['fail', { code: 20 }]], kept: false },
    { status: 1, message: '(null)', keep: 0, first: [['success', null]], kept: false },
    { status: 1, message: 'false', keep: 1, first: [['success', false]], kept: true },
    { status: 0, message: 'null', keep: 0, first: [], kept: true },
    { status: 0, message: 'null', keep: 1, first: [], kept: true },
  ];
  for (const row of rows) {
    const page = openPage();
    const { id, calls } = command(page);
    nativeCallback(page, id, row.status, row.message, row.keep);
    assert.deepEqual(calls, row.first, `status ${row.status} keep ${row.keep}`);
    nativeCallback(page, id, 1, '"later"', 0);
    assert.equal(calls.some((c) => c[1] === 'later'), row.kept, `later result after status ${row.status} keep ${row.keep}`);
  }
});

test('a stream keeps its callbacks until a result without keepCallback', () => {
  const page = openPage();
  const { id, calls } = command(page, 'Geolocation');
  nativeCallback(page, id, 1, '{"n":1}', 1);
  nativeCallback(page, id, 1, '{"n":2}', 1);
  nativeCallback(page, id, 9, '"lost"', 0);
  nativeCallback(page, id, 1, '{"n":3}', 1);
  assert.deepEqual(calls, [['success', { n: 1 }], ['success', { n: 2 }], ['fail', 'lost']]);
});

test('results for unknown identifiers are ignored and still return the queue', () => {
  const page = openPage();
  page.exec(null, null, 'S', 'a', []);
  assert.deepEqual(JSON.parse(nativeCallback(page, 'Nobody1', 1, '1', 0)), [[null, 'S', 'a', []]]);
});

test('nativeCallback returns the commands that the callback queued', () => {
  const page = openPage();
  page.exec((info) => page.exec(null, null, 'Console', 'logLevel', ['LOG', info.model]), null, 'Device', 'getDeviceInfo', []);
  const [[id]] = page.fetchCommands();
  const value = nativeCallback(page, id, 1, '{"model":"x86_64"}', 0);
  assert.deepEqual(JSON.parse(value), [[null, 'Console', 'logLevel', ['LOG', 'x86_64']]]);
  assert.equal(nativeCallback(page, id, 1, '{}', 0), '');
});

test('a callback that throws is reported and the bridge goes on', () => {
  const page = openPage();
  const got = [];
  page.exec(() => { throw new TypeError('page bug'); }, null, 'Device', 'getDeviceInfo', []);
  page.exec((m) => got.push(m), null, 'Device', 'getDeviceInfo', []);
  const [[bad], [good]] = page.fetchCommands();

  const value = nativeCallback(page, bad, 1, '{}', 0);
  const errors = page.consoleLines.filter((l) => l.level === 'error');
  assert.equal(errors.length, 1);
  assert.match(errors[0].text, new RegExp(`callback ${bad} threw: TypeError: page bug`));
  // The report is forwarded once to the host's logger, in the same exchange.
  assert.deepEqual(JSON.parse(value), [[null, 'Console', 'logLevel', ['ERROR', errors[0].text]]]);

  nativeCallback(page, good, 1, '"fine"', 0);
  assert.deepEqual(got, ['fine']);
});

test('the older object form: callbackSuccess follows the status, callbackError always fails', () => {
  const page = openPage();
  const a = command(page);
  const b = command(page);
  const c = command(page);
  const wrap = (script) =>
    page.evaluate(`try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){${script}})}catch(e){console.log('exeption nativeEvalAndFetch : '+e);};`);
  wrap(`veyra.callbackSuccess('${a.id}',{\n  "status" : 1,\n  "message" : {"x":1},\n  "keepCallback" : true\n});`);
  wrap(`veyra.callbackSuccess('${a.id}',{"status":1,"message":"two","keepCallback":false});`);
  wrap(`veyra.callbackSuccess('${a.id}',{"status":1,"message":"three","keepCallback":false});`);
  wrap(`veyra.callbackError('${b.id}',{"status":9,"message":"no camera","keepCallback":false});`);
  wrap(`veyra.callbackSuccess('${c.id}',{"status":0,"message":null,"keepCallback":false});`);
  wrap(`veyra.callbackSuccess('${c.id}',{"status":5,"message":"bad url","keepCallback":false});`);
  assert.deepEqual(a.calls, [['success', { x: 1 }], ['success', 'two']]);
  assert.deepEqual(b.calls, [['fail', 'no camera']]);
  assert.deepEqual(c.calls, [['fail', 'bad url']]);
});
