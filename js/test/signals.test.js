'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openPage, settle } = require('../testing/fakePage.js');

const IDENTITY = '140230811652096';
const AGENT = `Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) (${IDENTITY})`;

async function burst(page, ...actions) {
  for (const action of actions) page.exec(null, null, 'S', action, []);
  await settle();
}

const actionsOf = (batch) => JSON.parse(batch).map((c) => c[2]);

test('the default signal is the script message where the handler exists, else the tandle frame', async () => {
  assert.equal(openPage().veyra().bridgeMode(), 'message');
  const page = openPage({ messageHandler: false });
  assert.equal(page.veyra().bridgeMode(), 'tandle');
  await burst(page, 'a', 'b');
  assert.deepEqual(page.navigations, [{ via: 'frame', url: 'tandle://ready' }]);
  assert.equal(page.document.documentElement.children.filter((c) => c.tagName === 'IFRAME')[0].style.display, 'none');
});

test('signals that carry the batch send each burst once and leave nothing to fetch', async () => {
  const rows = [
    { mode: 'message', sent: (page) => page.posted },
    { mode: 'exec', sent: (page) => page.requests.map((r) => r.headers.cmds) },
    { mode: 'fragment-batch', sent: (page) => page.navigations.map((n) => decodeURIComponent(n.hash.slice(3))) },
  ];
  for (const { mode, sent } of rows) {
    const page = openPage({ userAgent: AGENT });
    page.veyra().setBridgeMode(mode);
    await burst(page, 'a', 'b');
    await burst(page, 'c');
    assert.deepEqual(sent(page).map(actionsOf), [['a', 'b'], ['c']], mode);
    assert.equal(page.fetch(), '', mode);
  }
});

test('signals that leave the batch to the host are not repeated until it fetches', async () => {
  const rows = [
    { mode: 'tandle', count: (page) => page.navigations.filter((n) => n.url === 'tandle://ready').length },
    { mode: 'poke', count: (page) => page.requests.length },
    { mode: 'fragment', count: (page) => page.navigations.filter((n) => n.hash === '%02').length },
  ];
  for (const { mode, count } of rows) {
    const page = openPage({ userAgent: AGENT });
    page.veyra().setBridgeMode(mode);
    await burst(page, 'a');
    await burst(page, 'b');
    assert.equal(count(page), 1, `${mode}: one signal for two bursts`);
    assert.deepEqual(page.fetchCommands().map((c) => c[2]), ['a', 'b'], mode);
    await burst(page, 'c');
    assert.equal(count(page), 2, `${mode}: signals again after the fetch`);
  }
});

test('commands queued inside a host callback ride back on its answer, without a signal', async () => {
  const page = openPage();
  page.exec(() => page.exec(null, null, 'S', 'next', []), null, 'S', 'first', []);
  await settle();
  const [[id]] = JSON.parse(page.posted[0]);
  const value = page.evaluate(`veyra.require('veyra/exec').nativeCallback('${id}',1,null,0)`);
  await settle();
  assert.deepEqual(actionsOf(value), ['next']);
  assert.equal(page.posted.length, 1);
});

test('a message answered with results delivers them in order; what their callbacks queue leaves by the next message', async () => {
  const page = openPage();
  const seen = [];
  // Cloned into this realm, so that deepEqual compares values and not the page's prototypes.
  page.exec((r) => seen.push(['first', r]), null, 'S', 'first', []);
  page.exec((r) => { seen.push(['stream', structuredClone(r)]); page.exec(null, null, 'S', 'next', []); }, null, 'S', 'stream', []);
  page.exec(null, (r) => seen.push(['failed', r]), 'S', 'third', []);
  await settle();
  const ids = JSON.parse(page.posted[0]).map((c) => c[0]);
  page.answers[0](JSON.stringify([[ids[0], 1, 'a', 0], [ids[1], 1, { n: 1 }, 1], [ids[1], 1, { n: 2 }, 1], [ids[2], 9, 'no', 0],
    [ids[0], 1, 'dropped after the first', 0]]));
  await settle();
  assert.deepEqual(seen, [['first', 'a'], ['stream', { n: 1 }], ['stream', { n: 2 }], ['failed', 'no']]);
  assert.deepEqual(page.posted.slice(1).map(actionsOf), [['next', 'next']]);
  // The kept callback still takes the results the host evaluates later.
  page.evaluate(`veyra.require('veyra/exec').nativeCallback('${ids[1]}',1,'late',0)`);
  assert.deepEqual(seen[seen.length - 1], ['stream', 'late']);
});

test('a message answered with nothing, or with what cannot be read, delivers nothing and the bridge goes on', async () => {
  const page = openPage();
  const seen = [];
  page.exec((r) => seen.push(r), null, 'S', 'a', []);
  await settle();
  const [[id]] = JSON.parse(page.posted[0]);
  page.answers[0](undefined);
  await settle();
  assert.deepEqual(seen, []);
  page.exec(null, null, 'S', 'b', []);
  await settle();
  page.answers[1]('[["' + id + '",1,');
  await settle();
  assert.deepEqual(seen, []);
  assert.match(page.consoleLines.map((l) => l.text).join('\n'), /an answer of the host could not be read/);
  page.evaluate(`veyra.require('veyra/exec').nativeCallback('${id}',1,'r',0)`);
  assert.deepEqual(seen, ['r']);
});

test('the exec request: its URL, the identity from the user agent and the request numbers', async () => {
  const page = openPage({ userAgent: `Mozilla/5.0 (X11; Linux) (KHTML, like Gecko) (${IDENTITY})` });
  page.veyra().setBridgeMode('exec');
  await burst(page, 'a');
  page.veyra().setBridgeMode('poke');
  await burst(page, 'b');
  page.fetch();
  await burst(page, 'c');
  page.fetch();
  page.veyra().setBridgeMode('exec');
  await burst(page, 'd');

  assert.deepEqual(page.requests.map((r) => [r.method, r.url, r.async, r.sent]),
    Array(4).fill(['GET', 'file:///!tandle_exec', true, true]));
  assert.deepEqual(page.requests.map((r) => r.headers.vc), Array(4).fill(IDENTITY));
  // Pokes are numbered 1, 2...; a request with its batch shows the next number without taking it.
  assert.deepEqual(page.requests.map((r) => [r.headers.rc, 'cmds' in r.headers]),
    [['1', true], ['1', false], ['2', false], ['3', true]]);
});

test('the exec URL is resolved against the page; vc is sent only when the agent has a number', async () => {
  const rows = [
    { href: 'https://example.org/app/index.html?x=1#top', agent: AGENT, url: 'https://example.org/!tandle_exec', vc: IDENTITY },
    { href: 'file:///home/u/app/www/index.html', agent: 'Agent (-42)', url: 'file:///!tandle_exec', vc: '-42' },
    { href: 'file:///w/index.html', agent: 'Mozilla/5.0 (X11; Linux x86_64) (KHTML, like Gecko) VeyraShowcase/1.0', url: 'file:///!tandle_exec', vc: undefined },
    { href: 'file:///w/index.html', agent: 'Agent without parentheses', url: 'file:///!tandle_exec', vc: undefined },
  ];
  for (const row of rows) {
    const page = openPage({ href: row.href, userAgent: row.agent });
    page.veyra().setBridgeMode('poke');
    await burst(page, 'a');
    assert.equal(page.requests[0].url, row.url, row.href);
    assert.equal(page.requests[0].headers.vc, row.vc, row.agent);
  }
});

test('a batch with non-ASCII text stays a valid header and the same JSON', async () => {
  const page = openPage({ userAgent: AGENT });
  page.veyra().setBridgeMode('exec');
  page.exec(null, null, 'Console', 'logLevel', ['LOG', 'Grüße ☃ 😀 \u007f\u2028']);
  await settle();
  const header = page.requests[0].headers.cmds;
  assert.match(header, /^[\x20-\x7e]*$/);
  assert.deepEqual(JSON.parse(header), [[null, 'Console', 'logLevel', ['LOG', 'Grüße ☃ 😀 \u007f\u2028']]]);
});

test('the fragment carries the batch percent-escaped', async () => {
  const page = openPage();
  page.veyra().setBridgeMode('fragment-batch');
  page.exec(null, null, 'S', 'a', ['#%&? ü']);
  await settle();
  const { hash } = page.navigations[0];
  assert.ok(hash.startsWith('%01'));
  assert.match(hash, /^[A-Za-z0-9%\-_.!~*'()]*$/);
  assert.deepEqual(JSON.parse(decodeURIComponent(hash.slice(3))), [[null, 'S', 'a', ['#%&? ü']]]);
});

test('the end of a poke request lets the next burst poke again', async () => {
  const page = openPage({ userAgent: AGENT });
  page.veyra().setBridgeMode('poke');
  await burst(page, 'a');
  page.requests[0].finish(200);
  await burst(page, 'b');
  assert.deepEqual(page.requests.map((r) => r.headers.rc), ['1', '2']);
  // An older request ending does not free the newer poke.
  page.requests[0].finish(200);
  await burst(page, 'c');
  assert.equal(page.requests.length, 2);
});

test('a frame removed by page code is put back before it signals', async () => {
  const page = openPage({ messageHandler: false });
  await burst(page, 'a');
  page.fetch();
  const frame = page.document.documentElement.children.find((c) => c.tagName === 'IFRAME');
  page.document.documentElement.removeChild(frame);
  await burst(page, 'b');
  assert.equal(page.navigations.length, 2);
  assert.equal(frame.parentNode, page.document.documentElement);
});

test('a failing signal keeps the commands and is reported on the page only, once', async () => {
  const page = openPage();
  page.postMessageFails = true;
  page.exec(null, null, 'S', 'a', []);
  await settle();
  await settle();
  const errors = page.consoleLines.filter((l) => l.level === 'error');
  assert.equal(errors.length, 1);
  assert.match(errors[0].text, /"message" signal failed/);
  assert.deepEqual(page.fetchCommands().map((c) => c[2]), ['a'], 'nothing forwarded, nothing lost');

  page.postMessageFails = false;
  await burst(page, 'b');
  assert.deepEqual(page.posted.map(actionsOf), [['b']]);
});

test('switching the mode signals what is waiting through the new one; unknown modes are refused', async () => {
  const page = openPage({ userAgent: AGENT, messageHandler: false });
  await burst(page, 'a');
  page.veyra().setBridgeMode('exec');
  await settle();
  assert.deepEqual(actionsOf(page.requests[0].headers.cmds), ['a']);
  assert.throws(() => page.veyra().setBridgeMode('carrier-pigeon'), /unknown mode "carrier-pigeon"/);
  assert.throws(() => page.veyra().setBridgeMode('message'), /messageHandlers\.veyra/);
  assert.equal(page.veyra().bridgeMode(), 'exec');
});

test('a large burst leaves as script messages of about half a megabyte, in order, nothing lost', async () => {
  const page = openPage();
  const big = 'x'.repeat(200 * 1024);
  for (const action of ['a', 'b', 'c', 'd', 'e']) page.exec(null, null, 'S', action, [big]);
  page.exec(null, null, 'S', 'huge', ['y'.repeat(700 * 1024)]);
  await settle();
  assert.deepEqual(page.posted.map(actionsOf), [['a', 'b'], ['c', 'd'], ['e'], ['huge']]);
  assert.ok(page.posted.slice(0, 3).every((batch) => batch.length <= 512 * 1024));
  assert.equal(page.fetch(), '');
});
