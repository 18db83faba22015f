'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openPage, settle } = require('../testing/fakePage.js');

const noop = () => {};

test('exec queues [callbackId, service, action, args]; a fetch returns them all once, then ""', () => {
  const page = openPage({ messageHandler: false });
  page.exec(noop, noop, 'Device', 'getDeviceInfo', []);
  page.exec(null, null, 'Console', 'logLevel', ['LOG', 'hi']);
  page.exec(noop, null, 'AppVersion', 'getAppName');

  const commands = page.fetchCommands();
  assert.equal(commands.length, 3);
  assert.match(commands[0][0], /^Device\d+$/);
  assert.deepEqual(commands[0].slice(1), ['Device', 'getDeviceInfo', []]);
  assert.deepEqual(commands[1], [null, 'Console', 'logLevel', ['LOG', 'hi']]);
  assert.match(commands[2][0], /^AppVersion\d+$/);
  assert.deepEqual(commands[2][3], [], 'missing arguments travel as an empty list');
  assert.equal(page.fetch(), '');
});

test('callback identifiers differ per command and always pass the host check', () => {
  const page = openPage();
  const rows = [
    { service: 'Device', prefix: 'Device' },
    { service: 'my plugin/v2', prefix: 'mypluginv2' },
    { service: "O'Brien", prefix: 'OBrien' },
    { service: 'a.b_c-d', prefix: 'a.b_c-d' },
    { service: 'x'.repeat(150), prefix: 'x' },
  ];
  const seen = new Set();
  for (const { service, prefix } of rows) {
    page.exec(noop, null, service, 'act', []);
    const [[id]] = page.fetchCommands();
    assert.match(id, /^[A-Za-z0-9._-]{1,100}$/, `id for ${service}`);
    assert.ok(id.startsWith(prefix), `${id} starts with ${prefix}`);
    assert.match(id.slice(-3), /\d{3}/, 'the counter survives the cut to 100 characters');
    assert.ok(!seen.has(id));
    seen.add(id);
  }
});

test('bad exec input is refused at the call and leaves the queue as it was', () => {
  const page = openPage();
  const cyclic = {};
  cyclic.self = cyclic;
  const rows = [
    [noop, noop, '', 'a', []],
    [noop, noop, 'S', 7, []],
    [noop, noop, 'S', 'a', 'not a list'],
    ['no function', noop, 'S', 'a', []],
    [noop, noop, 'S', 'a', [cyclic]],
  ];
  for (const args of rows) assert.throws(() => page.exec(...args), { name: 'TypeError' });
  assert.equal(page.fetch(), '');
  page.exec(null, null, 'S', 'a', [1]);
  assert.deepEqual(page.fetchCommands(), [[null, 'S', 'a', [1]]]);
});

test('nativeEvalAndFetch runs the script and returns what it queued, even when it throws', () => {
  const page = openPage();
  const value = page.evaluate(
    "try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){veyra.exec(null,null,'S','a',[1]);})}" +
      "catch(e){console.log('exeption nativeEvalAndFetch : '+e);};");
  assert.deepEqual(JSON.parse(value), [[null, 'S', 'a', [1]]]);

  page.veyra().console.setForwarding(false);
  const afterThrow = page.evaluate(
    "try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){veyra.exec(null,null,'S','b',[]); throw new Error('boom');})}" +
      "catch(e){console.log('exeption nativeEvalAndFetch : '+e);};");
  assert.deepEqual(JSON.parse(afterThrow), [[null, 'S', 'b', []]]);
  assert.ok(page.consoleLines.some((l) => l.text === 'exeption nativeEvalAndFetch : Error: boom'));
  assert.equal(page.evaluate("try{veyra.require('veyra/exec').nativeEvalAndFetch(function(){})}catch(e){};"), '',
    'nothing queued gives the empty text, never undefined');
});

test('a second copy of veyra.js keeps the first bridge and its callbacks', async () => {
  const page = openPage();
  const got = [];
  page.exec((m) => got.push(m), null, 'Device', 'getDeviceInfo', []);
  const [[id]] = page.fetchCommands();
  const first = page.veyra();
  page.load();
  assert.equal(page.veyra(), first);
  page.evaluate(`veyra.require('veyra/exec').nativeCallback('${id}',1,"ok",0)`);
  assert.deepEqual(got, ['ok']);
});

test('require names the modules and refuses others', () => {
  const page = openPage();
  const exec = page.evaluate("veyra.require('veyra/exec')");
  assert.equal(exec, page.veyra().exec);
  for (const name of ['nativeFetchMessages', 'nativeCallback', 'nativeEvalAndFetch']) assert.equal(typeof exec[name], 'function');
  assert.equal(page.evaluate("veyra.require('veyra/device')"), page.veyra().device);
  assert.equal(page.evaluate("veyra.require('veyra/appVersion')"), page.veyra().appVersion);
  assert.equal(page.evaluate("veyra.require('veyra/console')"), page.veyra().console);
  assert.throws(() => page.evaluate("veyra.require('other/exec')"), /no module/);
});

test('commands queued in one turn wait for the end of the turn, then leave together', async () => {
  const page = openPage();
  page.exec(null, null, 'S', 'a', []);
  page.exec(null, null, 'S', 'b', []);
  assert.equal(page.posted.length, 0);
  await settle();
  assert.equal(page.posted.length, 1);
  assert.deepEqual(JSON.parse(page.posted[0]).map((c) => c[2]), ['a', 'b']);
});
