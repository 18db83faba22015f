'use strict';
// The position, heading, acceleration and connection modules: the arguments each service
// reads, the streams they keep, and what clear() tells the host.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openPage } = require('../testing/fakePage.js');

function answer(page, command, status, message, keep) {
  page.evaluate(`veyra.require('veyra/exec').nativeCallback(${JSON.stringify(command[0])},${status},${JSON.stringify(message)},${keep ? 1 : 0})`);
}
const sent = (commands) => commands.map((c) => c.slice(1));

test('geolocation sends the accuracy flag, resolves with the position and rejects with the error object', async () => {
  const rows = [
    { options: undefined, args: [false] },
    { options: { enableHighAccuracy: true }, args: [true] },
    { options: { enableHighAccuracy: null }, args: [false] },
  ];
  const page = openPage();
  for (const { options, args } of rows) {
    const position = page.veyra().geolocation.getCurrentPosition(options);
    const [command] = page.fetchCommands();
    assert.deepEqual(command.slice(1), ['Geolocation', 'getLocation', args]);
    answer(page, command, 1, { latitude: 52.5, longitude: 13.4, altitude: null });
    assert.equal((await position).latitude, 52.5);
  }
  const refused = page.veyra().geolocation.getCurrentPosition();
  answer(page, page.fetchCommands()[0], 9, { code: 1, message: 'Location services are disabled.' });
  await assert.rejects(refused, (error) => error.code === 1);
  assert.throws(() => page.veyra().geolocation.getCurrentPosition({ enableHighAccuracy: 'yes' }), /"enableHighAccuracy" must be true or false/);
  assert.throws(() => page.veyra().geolocation.getCurrentPosition({ maximumAge: 5 }), /unknown option "maximumAge"/);
});

test('each position watch has its own id, hears errors without ending, and clears only itself', () => {
  const page = openPage();
  const heard = [];
  const first = page.veyra().geolocation.watchPosition((p) => heard.push(['first', p.latitude]), (e) => heard.push(['error', e.code]));
  const second = page.veyra().geolocation.watchPosition((p) => heard.push(['second', p.latitude]), null, { enableHighAccuracy: true });
  const [one, two] = page.fetchCommands();
  assert.deepEqual([one.slice(1, 3), one[3][1], two[3][1]], [['Geolocation', 'addWatch'], false, true]);
  assert.notEqual(one[3][0], two[3][0]);
  answer(page, one, 9, { code: 2, message: 'no fix' }, true);
  answer(page, one, 1, { latitude: 1 }, true);
  answer(page, two, 1, { latitude: 2 }, true);
  first.clear();
  first.clear();
  assert.deepEqual(sent(page.fetchCommands()), [['Geolocation', 'clearWatch', [one[3][0]]]]);
  answer(page, one, 1, { latitude: 3 }, true);
  assert.deepEqual(heard, [['error', 2], ['first', 1], ['second', 2]]);
  second.clear();
});

test('compass: one-shot heading, the filter watch, and a replaced watch that does not stop the newer one', async () => {
  const page = openPage();
  const compass = page.veyra().compass;
  const once = compass.getCurrentHeading();
  const [get] = page.fetchCommands();
  assert.deepEqual(get.slice(1), ['Compass', 'getHeading', []]);
  answer(page, get, 9, 20);
  await assert.rejects(once, (error) => error === 20);

  const older = compass.watchHeading(() => {}, null, { filter: 15 });
  const newer = compass.watchHeading(() => {});
  assert.deepEqual(sent(page.fetchCommands()), [['Compass', 'watchHeadingFilter', [{ filter: 15 }]], ['Compass', 'watchHeadingFilter', [{ filter: 0 }]]]);
  older.clear();
  assert.equal(page.fetch(), '');
  newer.clear();
  assert.deepEqual(sent(page.fetchCommands()), [['Compass', 'stopHeading', []]]);
  assert.throws(() => compass.watchHeading(() => {}, null, { filter: '5' }), /"filter" must be a finite number/);
});

test('accelerometer watches share one stream that stops with the last clear, and end on its error', () => {
  const page = openPage();
  const accelerometer = page.veyra().accelerometer;
  const heard = [];
  const a = accelerometer.watchAcceleration((s) => heard.push(['a', s.z]));
  const b = accelerometer.watchAcceleration((s) => heard.push(['b', s.z]), (e) => heard.push(['b-error', e]));
  const [start] = page.fetchCommands();
  assert.deepEqual(start.slice(1), ['Accelerometer', 'start', []]);
  assert.equal(page.fetch(), '', 'the second watch starts nothing');
  answer(page, start, 1, { x: 0, y: 0, z: 9.81, timestamp: 1 }, true);
  a.clear();
  assert.equal(page.fetch(), '', 'b still listens');
  answer(page, start, 1, { x: 0, y: 0, z: 9.8, timestamp: 2 }, true);
  b.clear();
  assert.deepEqual(sent(page.fetchCommands()), [['Accelerometer', 'stop', []]]);
  assert.deepEqual(heard, [['a', 9.81], ['b', 9.81], ['b', 9.8]]);

  const c = accelerometer.watchAcceleration(() => {}, (e) => heard.push(['c-error', e]));
  const [again] = page.fetchCommands();
  answer(page, again, 7, 'Error. Accelerometer Not Available.');
  assert.deepEqual(heard.at(-1), ['c-error', 'Error. Accelerometer Not Available.']);
  c.clear();
  assert.equal(page.fetch(), '', 'the ended stream is not stopped again');
  accelerometer.watchAcceleration(() => {});
  assert.deepEqual(sent(page.fetchCommands()), [['Accelerometer', 'start', []]], 'a new watch starts a new stream');
  assert.throws(() => accelerometer.watchAcceleration('fast'), /a function for the samples/);
});

test('network information keeps one stream: the type for every asker, changes for every watch', async () => {
  const page = openPage();
  const network = page.veyra().networkInformation;
  const first = network.getConnectionType();
  const second = network.getConnectionType();
  const [info] = page.fetchCommands();
  assert.deepEqual(info.slice(1), ['NetworkStatus', 'getConnectionInfo', []]);
  answer(page, info, 1, 'wifi', true);
  assert.deepEqual([await first, await second], ['wifi', 'wifi']);
  const seen = [];
  const watch = network.watchConnectionType((type) => seen.push(type));
  answer(page, info, 1, 'cellular', true);
  assert.equal(await network.getConnectionType(), 'cellular');
  watch.clear();
  answer(page, info, 1, 'none', true);
  assert.deepEqual(seen, ['wifi', 'cellular']);
  assert.equal(page.fetch(), '', 'one command for all of them');
});
