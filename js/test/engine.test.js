'use strict';
// The function bodies the WebKitGTK web view hands the engine for batched evaluation, run as
// the engine runs them: a function of named arguments, in a page whose global scope the
// scripts share.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

function engineFunction(file, names) {
  const body = fs.readFileSync(path.join(__dirname, '..', 'engine', file), 'utf8');
  const page = vm.createContext({});
  vm.runInContext('var hits = []; function twice(x) { hits.push(x); return x * 2; } function none() {}', page);
  const fn = vm.runInContext(`(function (${names.join(', ')}) {\n${body}\n})`, page);
  return { page, call: (args) => fn(...names.map((name) => args[name])) };
}

function batch(plain, functions, calls, n, longArguments = {}) {
  const { page, call } = engineFunction('batch.js', ['s', 'f', 'c', 'b', 'n']);
  return { page, answers: JSON.parse(call({ s: plain, f: functions, c: JSON.stringify(calls), b: longArguments, n })) };
}

test('a batch answers each entry in order, plain scripts and calls interleaved', () => {
  const { page, answers } = batch({ 0: '1 + 1', 2: 'var shared = "kept"; shared' }, { 0: 'twice' },
    [[1, 0, [21]], [3, 0, [4]], [4, 0]], 5, { 4: '[50]' });
  assert.deepEqual(answers, ['2', '42', 'kept', '8', '100']);
  assert.equal(vm.runInContext('shared', page), 'kept', 'plain scripts run in global scope');
  assert.deepEqual(JSON.parse(vm.runInContext('JSON.stringify(hits)', page)), [21, 4, 50], 'long arguments come from b');
});

test('a throwing entry, a missing function and empty values give "" and the rest still run', () => {
  const { answers } = batch({ 0: 'throw new Error("no")', 2: 'null', 3: 'undefined', 4: '"after"' },
    { 0: 'nowhere', 1: 'none' }, [[1, 0, []], [5, 1, []]], 6);
  assert.deepEqual(answers, ['', '', '', '', 'after', '']);
});
