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

test('timer=1 asks for the timer-driven loop, fast=1 for fixed frames back to back as well', () => {
  const cases = [
    ['?timer=1', { timer: true, fast: false }],
    ['?fast=1', { timer: true, fast: true }],
    ['?timer=0', { timer: false, fast: false }],
    ['?frames=1', { timer: false, fast: false }],
  ];
  for (const [query, expected] of cases) assert.deepEqual(launch.pacingAsked(query), expected, query);
});

test('each game log line goes to the console at its own level', () => {
  const cases = [
    ['[info] Level 3 loaded', 'info'],
    ['[warning] Texture x.png: missing', 'warn'],
    ['[error] the level file is broken', 'error'],
    ['[debug] tick', 'debug'],
    ['dolljar: cannot start: no WebGL', 'warn'],
    ['', 'warn'],
  ];
  for (const [line, level] of cases) assert.equal(launch.consoleLevel(line), level, line);
});

// An event target and audio contexts that start suspended and run once resumed.
function fakeAudio(count) {
  const listeners = new Map();
  const target = {
    listeners,
    addEventListener(name, fn) { listeners.set(name, fn); },
    removeEventListener(name) { listeners.delete(name); },
    fire(name) { const fn = listeners.get(name); if (fn) fn(); },
  };
  const contexts = Array.from({ length: count }, () => {
    const c = { state: 'suspended', handlers: [], resumes: 0,
      addEventListener(name, fn) { c.handlers.push(fn); },
      resume() { c.resumes++; c.state = 'running'; c.handlers.forEach((h) => h()); return Promise.resolve(); },
      suspendNow() { c.state = 'suspended'; c.handlers.forEach((h) => h()); } };
    return c;
  });
  return { target, contexts };
}

test('sound starts on a gesture the browser accepts, and the listeners go once it runs', () => {
  const { target, contexts } = fakeAudio(1);
  const unlock = launch.makeAudioUnlock(target, () => contexts);
  assert.deepEqual([...target.listeners.keys()].sort(), ['click', 'keydown', 'pointerup', 'touchend']);
  assert.ok(!target.listeners.has('touchstart'), 'touchstart is no gesture for the browser');
  target.fire('touchend');
  assert.equal(contexts[0].state, 'running');
  assert.equal(target.listeners.size, 0, 'nothing left listening once the sound runs');
  assert.equal(unlock.listening(), false);
  // A phone call or a hidden tab suspends it: the next tap starts it again.
  contexts[0].suspendNow();
  assert.equal(unlock.listening(), true);
  target.fire('click');
  assert.equal(contexts[0].state, 'running');
  assert.equal(contexts[0].resumes, 2);
});

test('the sound unlock waits for a context that opens later', () => {
  const { target, contexts } = fakeAudio(1);
  let open = [];
  const unlock = launch.makeAudioUnlock(target, () => open);
  assert.equal(unlock.listening(), true, 'listens while no context is open yet');
  open = contexts;
  target.fire('pointerup');
  assert.equal(contexts[0].state, 'running');
  assert.equal(unlock.listening(), false);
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
    stat(p) { return { mode: dirs.has(p) ? 1 : 0, size: tree[p] || 0, mtime: tree[p] || 0 }; },
    isDir(mode) { return mode === 1; },
  };
}
const quietLog = () => { const warnings = [], infos = []; return { warnings, infos, warn: (m) => warnings.push(m), info: (m) => infos.push(m) }; };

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
  fs.calls[1].cb(new Error('QuotaExceededError'));  // each failure is retried once on a new connection
  fs.calls[2].cb(new Error('blocked'));
  fs.calls[3].cb(new Error('blocked'));
  assert.equal(fs.calls[0].populate, true);
  assert.match(log.warnings[0], /reading from the browser failed: Error: QuotaExceededError/);
  assert.match(log.warnings[1], /saving to the browser failed: Error: blocked/);
  storage.persist(() => {});
  assert.equal(fs.calls.length, 5);
});

test('a save with nothing changed is skipped; a changed file or a flush saves', () => {
  const tree = { '/data/prefs.sqlite': 10 };
  const fs = fakeFs(tree);
  const storage = launch.makeStorage(fs, quietLog());
  storage.persist();
  fs.calls[0].cb(null);
  storage.persist();
  assert.equal(fs.calls.length, 1, 'unchanged: no sync');
  tree['/data/prefs.sqlite'] = 11;
  storage.persist();
  assert.equal(fs.calls.length, 2, 'changed: a sync');
  fs.calls[1].cb(null);
  storage.flush();
  assert.equal(fs.calls.length, 3, 'a flush saves anyway');
});

test('a store closed under the page (site data cleared) is opened again and the save repeated; the player hears once if that fails', () => {
  const fs = fakeFs({ '/data/prefs.sqlite': 1 });
  const closed = { name: 'closed connection' };
  fs.filesystems = { IDBFS: { dbs: { '/data': closed } } };
  const log = quietLog();
  const told = [];
  const storage = launch.makeStorage(fs, log, (err) => told.push(String(err)));
  const done = [];
  storage.persist((err) => done.push(err));
  fs.calls[0].cb(new Error('InvalidStateError: The database connection is closing.'));
  assert.equal(fs.filesystems.IDBFS.dbs['/data'], undefined, 'the dead connection is dropped');
  assert.equal(fs.calls.length, 2, 'and the save tried again at once');
  fs.calls[1].cb(null);
  assert.deepEqual(done, [null]);
  assert.match(log.infos[0], /saved the current progress again/);
  // Two saves that fail even on a new connection: one word to the player, not one per save.
  for (const size of [2, 3]) {
    fs.stat = ((stat) => (p) => ({ ...stat(p), size }))(fs.stat);
    storage.persist();
    fs.calls[fs.calls.length - 1].cb(new Error('gone'));
    fs.calls[fs.calls.length - 1].cb(new Error('still gone'));
  }
  assert.equal(told.length, 1);
});

test('a halted store saves nothing more (another tab owns the progress)', () => {
  const tree = { '/data/prefs.sqlite': 1 };
  const fs = fakeFs(tree);
  const storage = launch.makeStorage(fs, quietLog());
  storage.halt();
  tree['/data/prefs.sqlite'] = 2;
  const done = [];
  storage.persist(() => done.push('persist'));
  storage.flush(() => done.push('flush'));
  assert.equal(fs.calls.length, 0);
  assert.deepEqual(done, ['persist', 'flush'], 'callers still hear back');
});
