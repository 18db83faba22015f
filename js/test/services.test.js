'use strict';
// The host's start-up data lists the services the app declares: a page module whose service is
// missing fails at once, naming the config.xml line to add, and sends nothing; the raw bridge
// stays silent about unknown names, and a page without the data is checked for nothing.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openPage, settle } = require('../testing/fakePage.js');

const declared = { services: ['device', 'console', 'appversion'] };

test('a call of an undeclared service rejects at once with the feature line, one of a declared one goes out', async () => {
  const page = openPage({ startUp: declared });
  const rows = [
    { run: (v) => v.compass.getCurrentHeading(), line: '<feature name="Compass"><param name="ios-package" value="VYRCompass" /></feature>' },
    { run: (v) => v.imagePicker.getPictures(), line: '<feature name="ImagePicker"><param name="ios-package" value="ZephylPicker" /></feature>' },
    { run: (v) => v.networkInformation.getConnectionType(), line: '<feature name="NetworkStatus"><param name="ios-package" value="VYRConnection" /></feature>' },
    { run: (v) => v.appLauncher.open('mailto:a@b.c'), line: '<feature name="AppLauncher"><param name="ios-package" value="AppLauncher" /></feature>' },
  ];
  for (const { run, line } of rows) {
    await assert.rejects(run(page.veyra()), (error) => {
      assert.equal(error.constructor.name, 'Error');
      assert.ok(error.message.includes('add ' + line + ' to config.xml'), error.message);
      return true;
    });
  }
  assert.deepEqual(page.fetchCommands(), [], 'nothing was sent for them');
  page.veyra().device.getInfo();
  assert.deepEqual(page.fetchCommands().map((c) => c[1]), ['Device']);
});

test('the declared names compare without case, as the host reads them', () => {
  const page = openPage({ startUp: { services: ['compass'] } });
  page.veyra().compass.getCurrentHeading();
  assert.deepEqual(page.fetchCommands().map((c) => c[1]), ['Compass']);
});

test('a stream of an undeclared service tells its error callback, or throws without one', async () => {
  const page = openPage({ startUp: declared });
  const errors = [];
  page.veyra().compass.watchHeading(() => assert.fail('no heading'), (error) => errors.push(error.message));
  const cleared = page.veyra().geolocation.watchPosition(() => {}, (error) => errors.push(error.message));
  cleared.clear();
  await settle();
  assert.equal(errors.length, 1, 'a stream cleared at once hears nothing');
  assert.match(errors[0], /value="VYRCompass"/);
  const ticker = page.veyra().defineModule('ticker', (bridge) => {
    bridge.needs('Ticker', 'TickerService');
    return { watch: (onTick) => bridge.watch('Ticker', 'start', [], onTick) };
  });
  assert.throws(() => ticker.watch(() => {}), /<feature name="Ticker"><param name="ios-package" value="TickerService" \/>/);
  assert.deepEqual(page.fetchCommands(), []);
});

test('the raw bridge and a module whose class nobody named stay as they were', async () => {
  const page = openPage({ startUp: declared });
  page.exec(() => {}, () => {}, 'Compass', 'getHeading', []);
  assert.deepEqual(page.fetchCommands().map((c) => c[1]), ['Compass'], 'exec sends what it is given');
  const own = page.veyra().defineModule('greeter', (bridge) => ({ echo: (text) => bridge.call('Greeter', 'echo', [text]) }));
  await assert.rejects(own.echo('hi'), /add <feature name="Greeter"><param name="ios-package" value="ITS_CLASS" \/><\/feature> to config.xml/);
});

test('without start-up data (another engine, a test page) every service is tried', () => {
  const page = openPage();
  page.veyra().compass.getCurrentHeading();
  assert.deepEqual(page.fetchCommands().map((c) => c[1]), ['Compass']);
});
