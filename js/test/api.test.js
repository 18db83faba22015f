'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openPage } = require('../testing/fakePage.js');

// Answers the only queued command the way the host does and gives its service and action.
function answer(page, status, messageJson) {
  const commands = page.fetchCommands();
  assert.equal(commands.length, 1);
  const [id, service, action, args] = commands[0];
  page.evaluate(`veyra.require('veyra/exec').nativeCallback('${id}',${status},${messageJson},0)`);
  return { service, action, args };
}

test('device.getInfo asks Device for getDeviceInfo and resolves with the map', async () => {
  const page = openPage();
  const info = page.veyra().device.getInfo();
  const sent = answer(page, 1, '{"manufacturer":"Apple","model":"x86_64","platform":"iOS","version":"12","uuid":"U","veyra":"3.9.2"}');
  assert.deepEqual(sent, { service: 'Device', action: 'getDeviceInfo', args: [] });
  assert.equal((await info).veyra, '3.9.2');
});

test('appVersion calls AppVersion with the action of its name', async () => {
  const rows = [
    { method: 'getAppName', message: '"Veyra Showcase"', expected: 'Veyra Showcase' },
    { method: 'getPackageName', message: '"org.veyra.showcase"', expected: 'org.veyra.showcase' },
    { method: 'getVersionNumber', message: '"1.0.0"', expected: '1.0.0' },
    { method: 'getVersionCode', message: 'null', expected: null },
  ];
  const page = openPage();
  for (const { method, message, expected } of rows) {
    const promise = page.veyra().appVersion[method]();
    assert.deepEqual(answer(page, 1, message), { service: 'AppVersion', action: method, args: [] });
    assert.equal(await promise, expected, method);
  }
});

test('an error status rejects the promise with the message', async () => {
  const page = openPage();
  const info = page.veyra().device.getInfo();
  answer(page, 9, '"no device"');
  await assert.rejects(info, (message) => message === 'no device');
});

test('console calls reach the host logger with their level and joined text', () => {
  const page = openPage();
  const cyclic = { name: 'loop' };
  cyclic.self = cyclic;
  page.evaluate('console.log("hello", 1, {a: [true]}, null, undefined)');
  page.window.console.info('info');
  page.window.console.warn('careful', new Error('wrong'));
  page.window.console.error(cyclic);
  assert.deepEqual(page.fetchCommands(), [
    [null, 'Console', 'logLevel', ['LOG', 'hello 1 {"a":[true]} null undefined']],
    [null, 'Console', 'logLevel', ['INFO', 'info']],
    [null, 'Console', 'logLevel', ['WARN', 'careful Error: wrong']],
    [null, 'Console', 'logLevel', ['ERROR', '[object Object]']],
  ]);
  assert.deepEqual(page.consoleLines.map((l) => l.level), ['log', 'info', 'warn', 'error'], 'the page console still hears them');
});

test('forwarding can be switched off, and a failed forward is not forwarded again', () => {
  const page = openPage();
  page.veyra().console.setForwarding(false);
  page.window.console.log('local only');
  assert.equal(page.fetch(), '');
  page.veyra().console.setForwarding(true);

  // When the forward itself fails (here: the page broke its JSON writer), the report of that
  // failure stays on the page instead of being forwarded in turn.
  page.evaluate(`const stringify = JSON.stringify;
    JSON.stringify = () => { throw new Error('writer broken'); };
    console.log('lost');
    JSON.stringify = stringify;`);
  assert.equal(page.fetch(), '');
  assert.deepEqual(page.consoleLines.slice(-2).map((l) => l.level), ['log', 'error']);
  assert.match(page.consoleLines.at(-1).text, /console forwarding failed: Error: writer broken/);
});

test('page code that logs while its value is being written for the host stays on the page', () => {
  const page = openPage();
  page.evaluate(`const chatty = { toJSON() { console.log('writing', chatty); return 'chatty'; } };
    console.warn(chatty);`);
  assert.deepEqual(page.fetchCommands(), [[null, 'Console', 'logLevel', ['WARN', '"chatty"']]]);
  assert.deepEqual(page.consoleLines.map((l) => l.level), ['warn', 'log']);
});

test('the page tells the host of its deletions of stored data before the engine makes them', () => {
  const page = openPage();
  page.evaluate(`localStorage.setItem('a', '1'); localStorage.setItem('b', '2'); sessionStorage.setItem('s', '3');
    localStorage.removeItem('a'); sessionStorage.clear(); sessionStorage.removeItem('s'); localStorage.clear();
    indexedDB.deleteDatabase('counts');`);
  const told = page.fetchCommands().map(([id, service, action, args]) => [id, service, action, args]);
  assert.deepEqual(told, [
    [null, 'LocalStorage', 'recordDeletion', ['localStorage', 'removeItem', 'a']],
    [null, 'LocalStorage', 'recordDeletion', ['localStorage', 'clear']],
    [null, 'LocalStorage', 'recordDeletion', ['indexedDB', 'deleteDatabase', 'counts']],
  ]);
  // The deletions themselves were made.
  assert.equal(page.evaluate("localStorage.getItem('b')"), null);
  assert.equal(page.evaluate("sessionStorage.getItem('s')"), null);
});

test('webStorage collects every answer of a command, up to the last one the host sends', async () => {
  const page = openPage();
  const backup = page.veyra().webStorage.backup();
  const [[id, service, action, args]] = page.fetchCommands();
  assert.deepEqual([service, action, args], ['LocalStorage', 'backup', []]);
  const exec = "veyra.require('veyra/exec')";
  page.evaluate(`${exec}.nativeCallback('${id}',1,"Backed up: localStorage database",1)`);
  page.evaluate(`${exec}.nativeCallback('${id}',9,"Error in VYRLocalStorage (websql databases) backup: full",0)`);
  page.evaluate(`${exec}.nativeCallback('${id}',1,"late",0)`);
  // Objects of the page's realm, compared by their JSON.
  const plain = (value) => JSON.parse(JSON.stringify(value));
  assert.deepEqual(plain(await backup), [
    { ok: true, message: 'Backed up: localStorage database' },
    { ok: false, message: 'Error in VYRLocalStorage (websql databases) backup: full' },
  ]);
  const restore = page.veyra().webStorage.restore();
  const [[restoreId, , restoreAction]] = page.fetchCommands();
  assert.equal(restoreAction, 'restore');
  page.evaluate(`${exec}.nativeCallback('${restoreId}',1,"Nothing to restore.",0)`);
  assert.deepEqual(plain(await restore), [{ ok: true, message: 'Nothing to restore.' }]);
});
