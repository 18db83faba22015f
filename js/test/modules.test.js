'use strict';
// The services' page modules: named options become the arguments each service reads, bad
// options are refused at the call, streams end with clear().
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { openPage } = require('../testing/fakePage.js');

function answer(page, command, status, message, keep) {
  page.evaluate(`veyra.require('veyra/exec').nativeCallback(${JSON.stringify(command[0])},${status},${JSON.stringify(message)},${keep ? 1 : 0})`);
}

test('camera.getPicture puts each named option at its argument, absent ones as null', () => {
  const N = null;
  const rows = [
    { options: undefined, args: [N, N, N, N, N, N, N, N, N, N, N, N] },
    { options: {}, args: [N, N, N, N, N, N, N, N, N, N, N, N] },
    { options: { targetWidth: 640 }, args: [N, N, N, 640, N, N, N, N, N, N, N, N] },
    { options: { quality: undefined, sourceType: null, cameraDirection: 1 }, args: [N, N, N, N, N, N, N, N, N, N, N, 1] },
    {
      options: {
        quality: 80, destinationType: 0, sourceType: 2, targetWidth: 1024, targetHeight: 768, encodingType: 1,
        mediaType: 2, allowsEditing: true, correctOrientation: false, saveToPhotoAlbum: true,
        popoverOptions: { x: 10, arrowDir: 4 }, cameraDirection: 0,
      },
      args: [80, 0, 2, 1024, 768, 1, 2, true, false, true, { x: 10, arrowDir: 4 }, 0],
    },
    { options: { popoverOptions: { y: 5, width: undefined } }, args: [N, N, N, N, N, N, N, N, N, N, { y: 5 }, N] },
  ];
  const page = openPage();
  for (const { options, args } of rows) {
    page.veyra().camera.getPicture(options);
    const [command, ...more] = page.fetchCommands();
    assert.equal(more.length, 0);
    assert.deepEqual(command.slice(1), ['Camera', 'takePicture', args], JSON.stringify(options));
  }
});

test("the camera's named constants are the values the service reads", () => {
  const page = openPage();
  const camera = page.veyra().camera;
  camera.getPicture({
    destinationType: camera.Destination.Base64Data, sourceType: camera.Source.PhotoLibrary,
    encodingType: camera.Encoding.Png, mediaType: camera.MediaKind.Movie, cameraDirection: camera.Direction.Front,
    popoverOptions: { arrowDir: camera.ArrowDirection.Right },
  });
  const args = page.fetchCommands()[0][3];
  assert.deepEqual([args[1], args[2], args[5], args[6], args[11], args[10].arrowDir], [0, 0, 1, 1, 1, 8]);
});

test('a picture call resolves with the message, or rejects with the reason', async () => {
  const page = openPage();
  const camera = page.veyra().camera;
  const picture = camera.getPicture({ sourceType: camera.Source.PhotoLibrary });
  answer(page, page.fetchCommands()[0], 1, 'file:///tmp/vyr_photo_001.jpg');
  assert.equal(await picture, 'file:///tmp/vyr_photo_001.jpg');
  const none = camera.getPicture();
  answer(page, page.fetchCommands()[0], 9, 'No camera available');
  await assert.rejects(none, (reason) => reason === 'No camera available');
});

test('bad options throw a TypeError naming the option, and send nothing', () => {
  const rows = [
    { call: (v) => v.camera.getPicture({ qualty: 80 }), error: /getPicture: unknown option "qualty" \(known: quality, destinationType/ },
    { call: (v) => v.camera.getPicture({ quality: '80' }), error: /option "quality" must be a finite number, not 80/ },
    { call: (v) => v.camera.getPicture({ targetWidth: Infinity }), error: /"targetWidth" must be a finite number/ },
    { call: (v) => v.camera.getPicture({ allowsEditing: 1 }), error: /"allowsEditing" must be true or false, not 1/ },
    { call: (v) => v.camera.getPicture({ destinationType: 3 }), error: /"destinationType" must be one of 0, 1, 2, not 3/ },
    { call: (v) => v.camera.getPicture({ popoverOptions: [1] }), error: /"popoverOptions" must be an object, not \[1\]/ },
    { call: (v) => v.camera.getPicture({ popoverOptions: { arrowDir: 3 } }), error: /getPicture popoverOptions: option "arrowDir" must be one of 1, 2, 4, 8, 15/ },
    { call: (v) => v.camera.repositionPopover({ left: 0 }), error: /repositionPopover popoverOptions: unknown option "left"/ },
    { call: (v) => v.camera.getPicture('camera'), error: /the options must be an object, not string/ },
    { call: (v) => v.imagePicker.getPictures({ maximum: 3 }), error: /getPictures: unknown option "maximum"/ },
    { call: (v) => v.imagePicker.getPictures({ width: '800' }), error: /option "width" must be a finite number/ },
  ];
  const page = openPage();
  for (const { call, error } of rows) {
    assert.throws(() => call(page.veyra()), (e) => e.name === 'TypeError' && error.test(e.message), String(error));
    assert.equal(page.fetch(), '', String(error));
  }
});

test('imagePicker.getPictures sends one options map with the given keys only, and resolves with the list', async () => {
  const rows = [
    { options: undefined, map: {} },
    { options: { maximumImagesCount: 3, width: 800, height: undefined }, map: { maximumImagesCount: 3, width: 800 } },
    { options: { maximumImagesCount: 1, width: 0, height: 600, quality: 90 }, map: { maximumImagesCount: 1, width: 0, height: 600, quality: 90 } },
  ];
  const page = openPage();
  for (const { options, map } of rows) {
    const pictures = page.veyra().imagePicker.getPictures(options);
    const [command] = page.fetchCommands();
    assert.deepEqual(command.slice(1), ['ImagePicker', 'getPictures', [map]]);
    answer(page, command, 1, ['file:///tmp/vyr_photo_002.jpg', 'file:///tmp/vyr_photo_003.jpg']);
    assert.deepEqual([...(await pictures)], ['file:///tmp/vyr_photo_002.jpg', 'file:///tmp/vyr_photo_003.jpg']);
  }
});

test('camera.cleanup asks for an answer, repositionPopover for none', () => {
  const page = openPage();
  page.veyra().camera.cleanup();
  page.veyra().camera.repositionPopover({ x: 1, y: 2 });
  page.veyra().camera.repositionPopover();
  const commands = page.fetchCommands();
  assert.match(commands[0][0], /^Camera\d+$/);
  assert.deepEqual(commands.map((c) => c.slice(1)), [['Camera', 'cleanup', []], ['Camera', 'repositionPopover', [{ x: 1, y: 2 }]], ['Camera', 'repositionPopover', [null]]]);
  assert.deepEqual([commands[1][0], commands[2][0]], [null, null]);
});

test('a stream delivers every kept result until clear(), which stops it once', () => {
  const page = openPage();
  const heard = [];
  let stops = 0;
  const ticker = page.veyra().defineModule('ticker', (bridge) => ({
    watch: (onTick, onError) => bridge.watch('Ticker', 'start', [5], onTick, onError, () => { stops++; bridge.exec(null, null, 'Ticker', 'stop', []); }),
  }));
  const stream = ticker.watch((tick) => heard.push(['tick', tick]), (error) => heard.push(['error', error]));
  const [command] = page.fetchCommands();
  assert.deepEqual(command.slice(1), ['Ticker', 'start', [5]]);
  answer(page, command, 1, 1, true);
  answer(page, command, 9, 'lost signal', true);
  answer(page, command, 1, 2, true);
  stream.clear();
  stream.clear();
  assert.equal(stops, 1);
  assert.deepEqual(page.fetchCommands().map((c) => c.slice(1)), [['Ticker', 'stop', []]]);
  answer(page, command, 1, 3, true);
  assert.deepEqual(heard, [['tick', 1], ['error', 'lost signal'], ['tick', 2]]);
  assert.throws(() => ticker.watch(undefined), /a stream needs a function/);
});

test('defineModule makes veyra[name] and its require name, and refuses bad or taken names', () => {
  const page = openPage();
  const veyra = page.veyra();
  const module = veyra.defineModule('clipboard', () => ({ read: () => 'x' }));
  assert.equal(veyra.clipboard, module);
  assert.equal(veyra.require('veyra/clipboard'), module);
  const rows = [
    { name: 'clipboard', error: /"clipboard" is taken/ },
    { name: 'camera', error: /"camera" is taken/ },
    { name: 'exec', error: /"exec" is taken/ },
    { name: 'Clipboard', error: /camelCase identifier/ },
    { name: 'my-service', error: /camelCase identifier/ },
    { name: 42, error: /camelCase identifier, not 42/ },
  ];
  for (const { name, error } of rows) assert.throws(() => veyra.defineModule(name, () => ({})), error, String(name));
  assert.throws(() => veyra.defineModule('other', null), /the factory must be a function/);
});

test('each file in js/services defines the module its file is named after', () => {
  const folder = path.join(__dirname, '..', 'services');
  const scripts = fs.readdirSync(folder).filter((f) => f.endsWith('.js'));
  assert.ok(scripts.length > 0);
  for (const file of scripts) {
    const defined = [];
    const veyra = { defineModule: (name, factory) => { defined.push(name); return factory({ call() {}, watch() {}, exec() {}, options() {}, positional() {}, needs() {} }); } };
    vm.runInNewContext(fs.readFileSync(path.join(folder, file), 'utf8'), { veyra }, { filename: file });
    assert.deepEqual(defined, [path.basename(file, '.js')], file);
  }
});

test("sharing's options become the service's positional arguments, lists as lists", () => {
  const N = null;
  const rows = [
    { call: (s) => s.share(), sent: ['share', [N, N, N, N]] },
    { call: (s) => s.share({ message: 'hi', files: 'www/a.png', url: 'https://x.org' }), sent: ['share', ['hi', N, ['www/a.png'], 'https://x.org']] },
    { call: (s) => s.shareViaEmail({ to: ['a@x.org', 'b@x.org'], subject: 'S', files: [] }), sent: ['shareViaEmail', [N, 'S', ['a@x.org', 'b@x.org'], N, N, []]] },
    { call: (s) => s.shareViaSMS({ message: 'm', phoneNumbers: ['+1', '+2'] }), sent: ['shareViaSMS', [{ message: 'm' }, '+1,+2']] },
    { call: (s) => s.shareViaSMS(), sent: ['shareViaSMS', [{}, N]] },
    { call: (s) => s.canShareVia('WhatsApp'), sent: ['canShareVia', [N, N, N, N, 'WhatsApp']] },
    { call: (s) => s.shareVia(s.Service.Twitter, { message: 'm' }), sent: ['shareVia', ['m', N, N, N, 'com.apple.social.twitter']] },
    { call: (s) => s.shareViaFacebookWithPasteMessageHint({ message: 'm', hint: 'Paste!' }), sent: ['shareViaFacebookWithPasteMessageHint', ['m', N, N, N, 'Paste!']] },
    { call: (s) => s.shareViaInstagram({ message: 'caption', files: ['www/p.jpg'] }), sent: ['shareViaInstagram', ['caption', N, ['www/p.jpg'], N]] },
    { call: (s) => s.saveToPhotoAlbum('www/p.jpg'), sent: ['saveToPhotoAlbum', [['www/p.jpg']]] },
    { call: (s) => s.setIPadPopupCoordinates(1, 2, 3, 4), sent: ['setIPadPopupCoordinates', ['1,2,3,4']] },
  ];
  const page = openPage();
  for (const { call, sent } of rows) {
    call(page.veyra().sharing);
    const [command, ...more] = page.fetchCommands();
    assert.equal(more.length, 0);
    assert.deepEqual(command.slice(1), ['Sharing', ...sent], String(call));
  }
});

test('questions answer no as false, other refusals reject', async () => {
  const page = openPage();
  const v = page.veyra();
  const rows = [
    { ask: () => v.sharing.canShareViaEmail(), status: 9, message: 'not available', expected: false },
    { ask: () => v.sharing.canShareVia('sms'), status: 1, message: null, expected: true },
    { ask: () => v.sharing.available(), status: 1, message: 0, expected: false },
    { ask: () => v.appLauncher.canOpen('twitter://x'), status: 9, message: false, expected: false },
    { ask: () => v.appLauncher.open('twitter://x'), status: 1, message: true, expected: true },
  ];
  for (const { ask, status, message, expected } of rows) {
    const asked = ask();
    answer(page, page.fetchCommands()[0], status, message);
    assert.equal(await asked, expected, String(ask));
  }
  const cancelled = v.sharing.shareViaTwitter({ message: 'm' });
  answer(page, page.fetchCommands()[0], 9, 'cancelled');
  await assert.rejects(cancelled, (reason) => reason === 'cancelled');
  const missing = v.fileOpener.open('file:///x.pdf');
  const [command] = page.fetchCommands();
  assert.deepEqual(command.slice(1), ['FileOpener', 'open', ['file:///x.pdf']]);
  answer(page, command, 9, { status: '9', message: 'File does not exist' });
  await assert.rejects(missing, (reason) => reason.message === 'File does not exist');
  v.fileOpener.open('file:///x.pdf', 'application/pdf');
  assert.deepEqual(page.fetchCommands()[0][3], ['file:///x.pdf', 'application/pdf']);
});

test('bad sharing arguments throw a TypeError naming them, and send nothing', () => {
  const rows = [
    { call: (v) => v.sharing.share({ files: [1] }), error: /share: option "files" must be a text or a list of texts/ },
    { call: (v) => v.sharing.share({ mesage: 'x' }), error: /share: unknown option "mesage"/ },
    { call: (v) => v.sharing.shareViaEmail({ to: 'a', subject: 3 }), error: /"subject" must be a text/ },
    { call: (v) => v.sharing.shareViaSMS({ phoneNumbers: 5 }), error: /"phoneNumbers" must be a text or a list of texts/ },
    { call: (v) => v.sharing.canShareVia(), error: /canShareVia: the target must be a text/ },
    { call: (v) => v.fileOpener.open(), error: /open: the file URL must be a text/ },
    { call: (v) => v.appLauncher.canOpen(7), error: /canOpen: the URL must be a text/ },
  ];
  const page = openPage();
  for (const { call, error } of rows) {
    assert.throws(() => call(page.veyra()), (e) => e.name === 'TypeError' && error.test(e.message), String(error));
    assert.equal(page.fetchCommands().length, 0);
  }
});

test('splashScreen: show and hide travel without arguments or callbacks', () => {
  const page = openPage();
  const v = page.veyra();
  assert.equal(v.splashScreen.hide(), undefined);
  v.splashScreen.show();
  assert.deepEqual(page.fetchCommands(), [
    [null, 'SplashScreen', 'hide', []],
    [null, 'SplashScreen', 'show', []],
  ]);
});

test('keyboard: flags travel as the one argument, no callbacks; the host\'s scripts reach keyboard.isVisible', () => {
  const page = openPage();
  const v = page.veyra();
  v.keyboard.hideKeyboardAccessoryBar(true);
  v.keyboard.disableScroll(false);
  v.keyboard.close();
  assert.deepEqual(page.fetchCommands(), [
    [null, 'Keyboard', 'hideKeyboardAccessoryBar', [true]],
    [null, 'Keyboard', 'disableScroll', [false]],
    [null, 'Keyboard', 'close', []],
  ]);
  assert.throws(() => v.keyboard.disableScroll('yes'), (e) => e.name === 'TypeError' && /disableScroll: the argument must be true or false/.test(e.message));
  page.evaluate("veyra.plugins.Keyboard.isVisible = true; veyra.fireWindowEvent('native.keyboardshow', { 'keyboardHeight': 216 }); ");
  assert.equal(v.keyboard.isVisible, true);
  page.evaluate("veyra.plugins.Keyboard.isVisible = false; veyra.fireWindowEvent('native.keyboardhide'); ");
  assert.equal(v.keyboard.isVisible, false);
});

test('statusBar: one events callback for visibility and taps, connected once; colour calls answer, the rest travel alone', async () => {
  const page = openPage();
  const v = page.veyra();
  const shown = [];
  let taps = 0;
  const ready = v.statusBar.ready();
  const watch = v.statusBar.onVisibilityChange((visible) => shown.push(visible));
  v.statusBar.onTap(() => taps++);
  const [events, ...more] = page.fetchCommands();
  assert.deepEqual(more, [], 'one _ready for every listener');
  assert.deepEqual(events.slice(1), ['StatusBar', '_ready', []]);
  assert.equal(typeof events[0], 'string');

  answer(page, events, 1, true, true);
  assert.equal(await ready, true);
  answer(page, events, 1, false, true);
  answer(page, events, 1, { type: 'tap' }, true);
  watch.clear();
  answer(page, events, 1, true, true);
  assert.deepEqual(shown, [true, false]);
  assert.equal(taps, 1);
  assert.equal(v.statusBar.isVisible, true);

  v.statusBar.overlaysWebView(false);
  v.statusBar.styleBlackTranslucent();
  v.statusBar.hide();
  assert.deepEqual(page.fetchCommands(), [
    [null, 'StatusBar', 'overlaysWebView', [false]],
    [null, 'StatusBar', 'styleBlackTranslucent', []],
    [null, 'StatusBar', 'hide', []],
  ]);
  assert.throws(() => v.statusBar.overlaysWebView('yes'), (e) => e.name === 'TypeError' && /overlaysWebView: the argument must be true or false/.test(e.message));
  assert.throws(() => v.statusBar.backgroundColorByName(3), (e) => e.name === 'TypeError' && /backgroundColorByName: the name must be a text/.test(e.message));

  const red = v.statusBar.backgroundColorByName('red');
  const bad = v.statusBar.backgroundColorByHexString('#F00');
  const [byName, byHex] = page.fetchCommands();
  assert.deepEqual([byName.slice(1), byHex.slice(1)], [['StatusBar', 'backgroundColorByName', ['red']], ['StatusBar', 'backgroundColorByHexString', ['#F00']]]);
  answer(page, byName, 1, null);
  answer(page, byHex, 9, '"#F00" is no colour');
  assert.equal(await red, undefined);
  await assert.rejects(bad, (reason) => reason === '"#F00" is no colour');
});
