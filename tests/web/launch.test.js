// The page's boot code under node: the URL query it hands the game, the loading bar, and the save sync.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const launch = require('../../web/launch.js');

test('the URL query becomes the game command line', async (t) => {
  const cases = [
    { query: '?seed=1&autoplay=1&frames=3000', args: ['--seed=1', '--autoplay', '--frames=3000'], ignored: 0 },
    { query: '?autoplay=0&autoplay=false', args: [], ignored: 0 },
    { query: '?autoplay&scene=Demo', args: ['--autoplay', '--scene=Demo'], ignored: 0 },
    { query: '?autoplay=maybe', args: [], ignored: 1 },
    // A link must not choose where saves go or where files are written.
    { query: '?data-dir=/tmp&screenshot=/x.png&frames=5', args: ['--frames=5'], ignored: 2 },
    // A value with spaces or an "=" stays one argument, so it cannot smuggle in a second option.
    { query: '?seed=1%20--data-dir=/x', args: ['--seed=1 --data-dir=/x'], ignored: 0 },
    { query: '?timer=1', args: [], ignored: 0 },
    { query: '', args: [], ignored: 0 },
  ];
  for (const c of cases) {
    await t.test(c.query || '(empty)', () => {
      const r = launch.argsFromQuery(c.query);
      assert.deepEqual(r.args, c.args);
      assert.equal(r.ignored.length, c.ignored, r.ignored.join('; '));
    });
  }
});

test('the loading bar reads progress from the status text', () => {
  const cases = [
    ['Downloading data... (1200/4800)', 0.25],
    ['Downloading data... (4800/4800)', 1],
    ['Downloading data... (9000/4800)', 1],
    ['Downloading data... (5/0)', null],
    ['Running...', null],
    ['', null],
  ];
  for (const [text, expected] of cases) assert.equal(launch.progressFromStatus(text), expected, text);
});

test('only timer=1 asks for the timer-driven loop', () => {
  assert.equal(launch.timerLoopAsked('?timer=1'), true);
  assert.equal(launch.timerLoopAsked('?timer=0'), false);
  assert.equal(launch.timerLoopAsked('?frames=1'), false);
});

// An emscripten FS stand-in: syncfs finishes only when the test says so.
function fakeFs(tree) {
  const calls = [];
  const dirs = new Set(['/data']);
  for (const p of Object.keys(tree)) {
    const parts = p.split('/');
    for (let i = 2; i < parts.length; i++) dirs.add(parts.slice(0, i).join('/'));
  }
  return {
    calls,
    syncfs(populate, cb) { calls.push({ populate, cb }); },
    readdir(dir) {
      const names = new Set(['.', '..']);
      for (const p of [...Object.keys(tree), ...dirs]) {
        if (p.startsWith(dir + '/')) names.add(p.slice(dir.length + 1).split('/')[0]);
      }
      return [...names];
    },
    stat(p) { return { mode: dirs.has(p) ? 1 : 0 }; },
    isDir(mode) { return mode === 1; },
  };
}
const quietLog = () => { const warnings = []; return { warnings, warn: (m) => warnings.push(m) }; };

test('storage lists saved files under the data folder, nested ones included', () => {
  const fs = fakeFs({ '/data/prefs.sqlite': 1, '/data/logs/analytics.jsonl': 1 });
  const storage = launch.makeStorage(fs, quietLog());
  assert.deepEqual(storage.files(), ['logs/analytics.jsonl', 'prefs.sqlite']);
});

test('a save asked for during a sync runs once more afterwards, so the last write reaches storage', () => {
  const fs = fakeFs({});
  const storage = launch.makeStorage(fs, quietLog());
  const done = [];
  storage.persist(() => done.push('first'));
  storage.persist(() => done.push('second'));
  storage.persist(() => done.push('third'));
  assert.equal(fs.calls.length, 1, 'one sync at a time');
  fs.calls[0].cb(null);
  assert.deepEqual(done, ['first']);
  assert.equal(fs.calls.length, 2, 'the requests made meanwhile share one more sync');
  assert.equal(fs.calls[1].populate, false, 'and it writes to storage');
  fs.calls[1].cb(null);
  assert.deepEqual(done, ['first', 'second', 'third']);
  assert.equal(fs.calls.length, 2);
});

test('a failed sync is reported, reading and saving told apart, and later saves still run', () => {
  const fs = fakeFs({});
  const log = quietLog();
  const storage = launch.makeStorage(fs, log);
  storage.restore(() => {});
  fs.calls[0].cb(new Error('QuotaExceededError'));
  storage.persist(() => {});
  fs.calls[1].cb(new Error('blocked'));
  assert.equal(fs.calls[0].populate, true);
  assert.match(log.warnings[0], /reading from the browser failed: Error: QuotaExceededError/);
  assert.match(log.warnings[1], /saving to the browser failed: Error: blocked/);
  storage.persist(() => {});
  assert.equal(fs.calls.length, 3);
});
