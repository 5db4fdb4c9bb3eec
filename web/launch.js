// Boot code of the browser page: turns the URL query into the game's command line, mounts the folder
// that keeps saved progress in the browser's storage, drives the loading bar, and shows failures on the
// page instead of leaving it blank. Also loaded by node for its tests (module.exports at the end).
(function (root) {
  'use strict';

  const kDataDir = '/data';        // IndexedDB-backed folder handed to the game as --data-dir
  const kContentDir = '/content';  // where --preload-file puts the content folder
  const kPersistSeconds = 2;       // saves reach the browser's storage at most this long after a write

  // Query keys passed on to the game; everything else (a data folder, a screenshot path) stays out, so
  // a link can only choose what a player could choose. Flags take 1/true/empty, or 0/false to leave out.
  const kFlags = ['autoplay'];
  const kValues = ['seed', 'frames', 'scene', 'fps'];
  // Read by the page itself: timer=1 drives frames from a timer instead of the display refresh, which
  // headless browsers with virtual time barely advance.
  const kPageKeys = ['timer'];

  // search: "?seed=1&autoplay=1". Returns { args, ignored } where ignored lists "key: why" strings.
  function argsFromQuery(search) {
    const params = new URLSearchParams(search || '');
    const args = [];
    const ignored = [];
    for (const [key, value] of params) {
      if (kFlags.includes(key)) {
        const v = value.toLowerCase();
        if (v === '' || v === '1' || v === 'true') args.push('--' + key);
        else if (v !== '0' && v !== 'false') ignored.push(key + ': takes 1 or 0, not "' + value + '"');
      } else if (kValues.includes(key)) {
        // The game's own option parser judges the value and names it in its error.
        args.push('--' + key + '=' + value);
      } else if (!kPageKeys.includes(key)) {
        ignored.push(key + ': not an option of the page');
      }
    }
    return { args, ignored };
  }

  function timerLoopAsked(search) {
    return new URLSearchParams(search || '').get('timer') === '1';
  }

  // "Downloading data... (1200/4800)" -> 0.25; null when the text carries no progress.
  function progressFromStatus(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (!m || Number(m[2]) <= 0) return null;
    return Math.min(1, Number(m[1]) / Number(m[2]));
  }

  function hasWebGL2(doc) {
    try {
      return !!doc.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  // Copies the in-memory /data folder to IndexedDB (toStorage) or back. One sync runs at a time; a
  // request during a sync runs once more after it, so the last write is never left behind.
  function makeStorage(FS, log) {
    let running = false;
    let again = false;
    let waiters = [];
    function files() {
      const out = [];
      (function walk(dir) {
        for (const name of FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const path = dir + '/' + name;
          if (FS.isDir(FS.stat(path).mode)) walk(path);
          else out.push(path.slice(kDataDir.length + 1));
        }
      })(kDataDir);
      return out.sort();
    }
    function run(toStorage, done) {
      running = true;
      FS.syncfs(!toStorage, function (err) {
        running = false;
        if (err) log.warn('storage: ' + (toStorage ? 'saving to' : 'reading from') +
                          ' the browser failed: ' + err);
        if (done) done(err);
        if (again) {
          again = false;
          const finished = waiters;
          waiters = [];
          run(true, function (e) { finished.forEach(function (w) { w(e); }); });
        }
      });
    }
    return {
      files,
      restore(done) { run(false, done); },
      persist(done) {
        if (running) { again = true; if (done) waiters.push(done); return; }
        run(true, done);
      },
    };
  }

  function boot(win) {
    const doc = win.document;
    const canvas = doc.getElementById('canvas');
    const overlay = doc.getElementById('overlay');
    const bar = doc.getElementById('bar');
    const status = doc.getElementById('status');
    const log = win.console;
    let stopped = false;

    function showMessage(text) {
      overlay.classList.add('message');
      overlay.hidden = false;
      status.textContent = text;
    }

    if (!hasWebGL2(doc)) {
      showMessage('dolljar needs WebGL 2, which this browser does not offer or has turned off. ' +
                  'A recent Chrome, Firefox, Safari or Edge plays it.');
      log.warn('dolljar: WebGL 2 is missing; the game was not loaded');
      return null;
    }

    const query = argsFromQuery(win.location.search);
    query.ignored.forEach(function (why) { log.warn('dolljar: ignored query ' + why); });
    let storage = null;

    // The canvas is sized by the page's CSS (the whole viewport); the game's window is resizable and
    // high-DPI on the web, so SDL sizes the drawing buffer from it and the device pixel ratio, and
    // follows each resize.
    // A lost context shows a message rather than a frozen picture.
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();
      showMessage('The graphics context was lost. Reload the page to keep playing; progress is saved.');
    });

    const Module = {
      canvas,
      arguments: query.args.concat(['--data-dir=' + kDataDir]),
      print(text) { log.log(text); },
      // The game's warnings and errors go to stderr; real page failures use console.error below.
      printErr(text) { log.warn(text); },
      // Emscripten reports the content download as "Downloading data... (got/total)".
      setStatus(text) {
        const p = progressFromStatus(text);
        if (p !== null && !stopped) bar.style.width = (p * 100).toFixed(1) + '%';
      },
      preRun: [function () {
        Module.ENV.DOLLJAR_CONTENT = kContentDir;
        if (timerLoopAsked(win.location.search)) Module.ENV.DOLLJAR_WEB_TIMER = '1';
        const FS = Module.FS;
        FS.mkdir(kDataDir);
        FS.mount(FS.filesystems.IDBFS, {}, kDataDir);
        storage = makeStorage(FS, log);
        Module.addRunDependency('dolljar-storage');
        storage.restore(function () {
          log.log('storage: restored [' + storage.files().join(',') + ']');
          Module.removeRunDependency('dolljar-storage');
        });
      }],
      // main has returned with the first scene loaded and the frame loop set: the game shows.
      postRun: [function () {
        if (!stopped) overlay.hidden = true;
        log.log('dolljar: running');
        win.setInterval(function () { if (!stopped) storage.persist(); }, kPersistSeconds * 1000);
      }],
      // Called by the game after each committed preference write.
      dolljarPersist() {
        if (storage) storage.persist();
      },
      // Called by the game when its frame loop ends (--frames reached, or quit), or when it cannot start.
      onGameEnd(code, frames, busyMs) {
        stopped = true;
        if (code !== 0) showMessage('The game could not start. The browser console says why.');
        storage.persist(function () {
          log.log('storage: saved [' + storage.files().join(',') + ']');
          log.log('dolljar: finished exit=' + code + ' frames=' + (frames || 0) +
                  ' frame_ms=' + (frames ? (busyMs / frames).toFixed(3) : '0'));
        });
      },
      onExit(code) {
        if (!stopped) Module.onGameEnd(code);
      },
      onAbort(what) {
        stopped = true;
        showMessage('The game stopped with an error: ' + what + '. Reload the page to try again.');
        log.error('dolljar: aborted: ' + what);
      },
    };
    // Leaving the page or hiding the tab saves first: a phone may never bring it back.
    win.addEventListener('pagehide', function () { if (storage) storage.persist(); });
    doc.addEventListener('visibilitychange', function () {
      if (doc.visibilityState === 'hidden' && storage) storage.persist();
    });
    win.addEventListener('error', function (e) {
      showMessage('The page failed: ' + (e.message || e) + '. Reload to try again.');
    });
    win.Module = Module;

    // The game's script sits in a template so it is fetched only once WebGL 2 is known to be there.
    const template = doc.getElementById('game-script');
    const original = template.content.querySelector('script');
    const script = doc.createElement('script');
    script.src = original.getAttribute('src');
    script.onerror = function () { showMessage('The game could not be downloaded. Check the connection and reload.'); };
    doc.body.appendChild(script);
    return Module;
  }

  const api = { argsFromQuery, timerLoopAsked, progressFromStatus, makeStorage, hasWebGL2, boot };
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else root.dolljarLaunch = api;
})(typeof window !== 'undefined' ? window : globalThis);
