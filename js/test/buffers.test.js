'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openPage } = require('../testing/fakePage.js');

const isArrayBuffer = (v) => Object.prototype.toString.call(v) === '[object ArrayBuffer]';
const bytesOf = (buffer) => [...new Uint8Array(buffer)];

// Every length class of base64 (full groups, one and two bytes left) and every byte value.
function sampleBytes() {
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  return [0, 1, 2, 3, 4, 5, 100, 256].map((n) => all.slice(0, n).reverse());
}

test('byte-buffer arguments travel as ArrayBuffer maps with standard base64', () => {
  const page = openPage();
  for (const bytes of sampleBytes()) {
    page.exec(null, null, 'S', 'a', [bytes.buffer, bytes, 'x']);
    const [[, , , args]] = page.fetchCommands();
    const expected = { VYRType: 'ArrayBuffer', data: Buffer.from(bytes).toString('base64') };
    assert.deepEqual(args, [expected, expected, 'x'], `${bytes.length} bytes`);
  }
  assert.equal(JSON.parse(page.evaluate(
    "veyra.exec(null,null,'S','a',[new Uint8Array(100)]); veyra.require('veyra/exec').nativeFetchMessages()"))[0][3][0].data.length, 136);
});

test('a typed array or DataView sends only the bytes it views', () => {
  const page = openPage();
  const whole = Uint8Array.from([9, 1, 2, 3, 9]);
  page.exec(null, null, 'S', 'a', [whole.subarray(1, 4), new DataView(whole.buffer, 1, 3), new Uint16Array([0x0201])]);
  const [[, , , args]] = page.fetchCommands();
  assert.deepEqual(args.map((a) => [...Buffer.from(a.data, 'base64')]), [[1, 2, 3], [1, 2, 3], [1, 2]]);
});

test('ArrayBuffer and MultiPart results arrive decoded', () => {
  const page = openPage();
  for (const bytes of sampleBytes()) {
    let got;
    page.exec((m) => { got = m; }, null, 'Camera', 'takePicture', []);
    const [[id]] = page.fetchCommands();
    const data = Buffer.from(bytes).toString('base64');
    page.evaluate(`veyra.require('veyra/exec').nativeCallback('${id}',1,{"VYRType":"ArrayBuffer","data":"${data}"},0)`);
    assert.ok(isArrayBuffer(got));
    assert.deepEqual(bytesOf(got), [...bytes], `${bytes.length} bytes`);
  }

  let parts;
  page.exec((m) => { parts = m; }, null, 'S', 'a', []);
  const [[id]] = page.fetchCommands();
  page.evaluate(`veyra.require('veyra/exec').nativeCallback('${id}',1,` +
    '{"VYRType":"MultiPart","messages":[{"VYRType":"ArrayBuffer","data":"AQI="},"x",3,{"VYRType":"Other"}]},0)');
  assert.equal(parts.length, 4);
  assert.deepEqual(bytesOf(parts[0]), [1, 2]);
  assert.deepEqual(structuredClone(parts.slice(1)), ['x', 3, { VYRType: 'Other' }]);
});

test('result base64 is read leniently, as the host reads it', () => {
  const rows = [
    { data: 'AAEC\n==', bytes: [0, 1, 2] },
    { data: 'QQ', bytes: [0x41] },
    { data: 'Q', bytes: [] },
    { data: '', bytes: [] },
    { data: '-_ *', bytes: [] },
    { data: 'A A\tE C', bytes: [0, 1, 2] },
  ];
  const page = openPage();
  for (const { data, bytes } of rows) {
    let got;
    page.exec((m) => { got = m; }, null, 'S', 'a', []);
    const [[id]] = page.fetchCommands();
    page.evaluate(`veyra.require('veyra/exec').nativeCallback('${id}',1,${JSON.stringify({ VYRType: 'ArrayBuffer', data })},0)`);
    assert.deepEqual(bytesOf(got), bytes, JSON.stringify(data));
  }
});
