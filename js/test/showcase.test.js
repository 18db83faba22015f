'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const root = path.join(__dirname, '..', '..');
const www = path.join(root, 'examples', 'showcase', 'www');

test('the showcase loads this very veyra.js', () => {
  assert.equal(fs.realpathSync(path.join(www, 'veyra.js')), fs.realpathSync(path.join(root, 'js', 'veyra.js')));
  assert.match(fs.readFileSync(path.join(www, 'index.html'), 'utf8'), /<script src="veyra\.js"><\/script>/);
});

test("the showcase page's own script is valid script", () => {
  const html = fs.readFileSync(path.join(www, 'index.html'), 'utf8');
  const inline = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  assert.equal(inline.length, 1);
  assert.doesNotThrow(() => new vm.Script(inline[0], { filename: 'index.html' }));
});
