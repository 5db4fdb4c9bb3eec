// Boot code of the browser page: turns the URL query into the game's command line, keeps one tab
// playing at a time, mounts the folder that keeps saved progress in the browser's storage, unlocks
// sound on the first tap, drives the loading bar, and shows failures on the page instead of leaving it
// blank. Also loaded by node for its tests (module.exports at the end).
(function (root) {
  'use strict';

  const kDataDir = '/data';        // IndexedDB-backed folder handed to the game as --data-dir
  const kContentDir = '/content';  // where --preload-file puts the content folder
  const kPersistSeconds = 2;       // saves reach the browser's storage at most this long after a write
  const kLockName = 'dolljar-play';
  const kChannelName = 'dolljar-tabs';
  // How long a tab taking over waits for the playing one to hand over its last save, and how old a
  // takeover message may be for the old tab still to save (a tab frozen longer than that stays quiet,
  // so it never writes over the new tab's progress).
  const kHandOverMs = 3000;
  const kTakeoverKey = 'dolljar-take-over';

  // Query keys passed on to the game; everything else (a data folder, a screenshot path) stays out, so
  // a link can only choose what a player could choose. Flags take 1/true/empty, or 0/false to leave out.
  const kFlags = ['autoplay', 'verbose'];
  const kValues = ['seed', 'frames', 'scene', 'fps', 'render-scale'];
  // Read by the page itself: timer=1 drives frames from a timer instead of the display refresh, which
  // headless browsers with virtual time barely advance; fast=1 also steps a fixed 1/60 s per frame and
  // runs frames back to back, drawing only some of them (test runs on slow machines).
  const kPageKeys = ['timer', 'fast'];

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

  // { timer, fast } from the query; fast implies the timer.
  function pacingAsked(search) {
    const params = new URLSearchParams(search || '');
    const fast = params.get('fast') === '1';
    return { timer: fast || params.get('timer') === '1', fast };
  }

  // "Downloading data... (1200/4800)" -> 0.25; null when the text carries no progress.
  function progressFromStatus(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (!m || Number(m[2]) <= 0) return null;
    return Math.min(1, Number(m[1]) / Number(m[2]));
  }

  // The game's log lines start with their level ("[info] ..."); each goes to the console's own level.
  // Anything else on stderr is a warning.
  function consoleLevel(line) {
    const m = /^\[(\w+)\]/.exec(line || '');
    if (!m) return 'warn';
    if (m[1] === 'error') return 'error';
    if (m[1] === 'warning') return 'warn';
    if (m[1] === 'debug' || m[1] === 'verbose') return 'debug';
    return 'info';
  }

  function hasWebGL2(doc) {
    try {
      return !!doc.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  // Copies the in-memory /data folder to IndexedDB (toStorage) or back. One sync runs at a time; a
  // request during a sync runs once more after it, so the last write is never left behind. A save with
  // nothing changed since the last one is skipped. If the browser's storage goes away under the page
  // (its site data cleared), the connection is opened again and the current state written once more;
  // `onLost` hears once if that fails too.
  function makeStorage(FS, log, onLost) {
    let running = false;
    let again = false;
    let waiters = [];
    let savedStamp = null;
    let lostTold = false;
    const watched = new Set();
    let halted = false;
    function walk(visit) {
      (function down(dir) {
        for (const name of FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const path = dir + '/' + name;
          const stat = FS.stat(path);
          if (FS.isDir(stat.mode)) down(path);
          else visit(path.slice(kDataDir.length + 1), stat);
        }
      })(kDataDir);
    }
    function files() {
      const out = [];
      walk(function (name) { out.push(name); });
      return out.sort();
    }
    // Names, sizes and times of every file: equal stamps mean nothing to save.
    function stamp() {
      const parts = [];
      walk(function (name, stat) { parts.push(name + ':' + stat.size + ':' + Number(stat.mtime)); });
      return parts.sort().join('|');
    }
    // The cached connection of emscripten's IndexedDB folder, dropped so the next sync opens a new one.
    function forgetConnection() {
      const idbfs = FS.filesystems && FS.filesystems.IDBFS;
      if (idbfs && idbfs.dbs) delete idbfs.dbs[kDataDir];
    }
    // The browser closes the connection itself when the site's data is cleared: open a new one and
    // write the whole current state, changed or not.
    function watchConnection() {
      const idbfs = FS.filesystems && FS.filesystems.IDBFS;
      const db = idbfs && idbfs.dbs && idbfs.dbs[kDataDir];
      if (!db || !db.addEventListener || watched.has(db)) return;
      watched.add(db);
      db.addEventListener('close', function () {
        forgetConnection();
        savedStamp = null;
        log.info('storage: the browser closed its storage (site data cleared?); saving the current progress again');
        persist();
      });
    }
    function finish(err, done) {
      running = false;
      if (done) done(err);
      if (again) {
        again = false;
        const finished = waiters;
        waiters = [];
        run(true, function (e) { finished.forEach(function (w) { w(e); }); }, true);
      }
    }
    function run(toStorage, done, force) {
      if (toStorage && halted) {
        if (done) done(null);
        return;
      }
      const now = toStorage ? stamp() : null;
      if (toStorage && !force && now === savedStamp) {
        if (done) done(null);
        return;
      }
      running = true;
      FS.syncfs(!toStorage, function (err) {
        if (!err) {
          if (toStorage) savedStamp = now;
          watchConnection();
          finish(null, done);
          return;
        }
        // A closed connection (storage cleared) fails every later sync too: reopen once and retry.
        forgetConnection();
        FS.syncfs(!toStorage, function (retryErr) {
          if (!retryErr) {
            if (toStorage) savedStamp = now;
            watchConnection();
            log.info('storage: the browser\'s storage was reset while the game was open; ' +
                     (toStorage ? 'saved the current progress again' : 'reopened it'));
          } else {
            log.warn('storage: ' + (toStorage ? 'saving to' : 'reading from') + ' the browser failed: ' + retryErr);
            if (!lostTold && onLost) onLost(retryErr);
            lostTold = true;
          }
          finish(retryErr || null, done);
        });
      });
    }
    function persist(done) {
      if (running) { again = true; if (done) waiters.push(done); return; }
      run(true, done);
    }
    return {
      files,
      restore(done) { run(false, done); },
      persist,
      // Saves even when nothing looks changed (the last save before another tab takes over).
      flush(done) {
        if (running) { again = true; if (done) waiters.push(done); return; }
        run(true, done, true);
      },
      // No save from here on: another tab owns the progress now.
      halt() { halted = true; },
    };
  }

  // Sound starts only from a gesture the browser counts as one (a touch that ends, a click, a key; not
  // touchstart). The listeners stay until every context runs, and come back if one is suspended again
  // (a phone call, the tab hidden). contexts() lists the audio contexts of the moment.
  function makeAudioUnlock(target, contexts) {
    const kGestures = ['touchend', 'pointerup', 'click', 'keydown'];
    let listening = false;
    const watched = new Set();
    function allRunning() {
      const list = contexts();
      return list.length > 0 && list.every(function (c) { return c.state === 'running'; });
    }
    function onGesture() {
      for (const c of contexts()) {
        if (c.state !== 'running' && c.state !== 'closed') {
          const resumed = c.resume();
          if (resumed && resumed.then) resumed.then(update, function () {});
        }
      }
      update();
    }
    function listen(on) {
      if (on === listening) return;
      listening = on;
      for (const name of kGestures) {
        if (on) target.addEventListener(name, onGesture, true);
        else target.removeEventListener(name, onGesture, true);
      }
    }
    function update() {
      for (const c of contexts()) {
        if (!watched.has(c) && c.addEventListener) {
          watched.add(c);
          c.addEventListener('statechange', update);
        }
      }
      listen(!allRunning());
    }
    update();
    return { update, listening: function () { return listening; } };
  }

  // One tab plays at a time, through a Web Lock that a second tab may take (steal). The playing tab
  // hears over a BroadcastChannel that it lost the lock and hands over its last save before the new tab
  // reads storage. Without Web Locks (old browsers) every tab plays, as before.
  //   claim(takeOver) -> Promise of true (this tab plays) or false (another tab does).
  //   onLost(fresh, release) is called in the playing tab when another takes over: it must write
  //   nothing more, except one last save when `fresh`, after which it calls release().
  function makeTabGuard(win, onLost) {
    const locks = win.navigator && win.navigator.locks;
    const channel = typeof win.BroadcastChannel === 'function' ? new win.BroadcastChannel(kChannelName) : null;
    const id = Math.random().toString(36).slice(2);
    let playing = false;
    let handedOver = null;
    if (channel) {
      channel.onmessage = function (e) {
        const m = e.data || {};
        if (m.type === 'released' && m.to === id && handedOver) handedOver();
        if (m.type === 'take-over' && m.from !== id && playing) {
          playing = false;
          // A takeover heard long after it was sent (this tab was frozen) gets no save: the new tab
          // may have played on already.
          const fresh = Date.now() - m.at < kHandOverMs;
          onLost(fresh, function () { channel.postMessage({ type: 'released', to: m.from }); });
        }
      };
    }
    function claim(takeOver) {
      if (!locks) {
        playing = true;
        return Promise.resolve(true);
      }
      return new Promise(function (resolve) {
        const options = takeOver ? { steal: true } : { ifAvailable: true };
        locks.request(kLockName, options, function (lock) {
          if (!lock) {
            resolve(false);
            return null;
          }
          playing = true;
          if (!takeOver || !channel) {
            resolve(true);
          } else {
            handedOver = function () { handedOver = null; resolve(true); };
            channel.postMessage({ type: 'take-over', from: id, at: Date.now() });
            win.setTimeout(function () { if (handedOver) handedOver(); }, kHandOverMs);
          }
          return new Promise(function () {});  // kept until the page closes or the lock is stolen
        }).catch(function () {
          // Stolen: the channel message does the handing over; this covers a browser without one.
          if (playing && !channel) {
            playing = false;
            onLost(false, function () {});
          }
        });
      });
    }
    // Refused tabs also queue for the lock: when the playing tab closes (or reloads), this one plays
    // without being asked. Nothing happens if this tab took over meanwhile.
    function whenFree(onFree) {
      if (!locks) return;
      locks.request(kLockName, function () {
        if (playing) return null;
        playing = true;
        onFree();
        return new Promise(function () {});  // kept until the page closes or the lock is stolen
      }).catch(function () { /* stolen: the channel message does the handing over */ });
    }
    return { claim, whenFree, playing: function () { return playing; } };
  }

  function boot(win) {
    const doc = win.document;
    const canvas = doc.getElementById('canvas');
    const overlay = doc.getElementById('overlay');
    const bar = doc.getElementById('bar');
    const status = doc.getElementById('status');
    const action = doc.getElementById('action');
    const notice = doc.getElementById('notice');
    const log = win.console;
    let stopped = false;
    let started = false;

    function showMessage(text, button) {
      overlay.classList.add('message');
      overlay.hidden = false;
      status.textContent = text;
      if (action) {
        action.hidden = !button;
        if (button) {
          action.textContent = button.label;
          action.onclick = button.onClick;
        }
      }
    }
    function tell(text) {
      if (!notice) return;
      notice.textContent = text;
      notice.hidden = false;
      win.setTimeout(function () { notice.hidden = true; }, 8000);
    }

    const query = argsFromQuery(win.location.search);
    query.ignored.forEach(function (why) { log.warn('dolljar: ignored query ' + why); });
    const pacing = pacingAsked(win.location.search);
    let storage = null;

    // A lost context shows a message rather than a frozen picture.
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();
      showMessage('The graphics context was lost. Reload the page to keep playing; progress is saved.');
    });

    function stopHere() {
      stopped = true;
      if (started && win.Module.pauseMainLoop) win.Module.pauseMainLoop();
    }
    function takeOverHere() {
      // A fresh start reads what the other tab saved; the flag makes it take over at once.
      try { win.sessionStorage.setItem(kTakeoverKey, '1'); } catch (e) { /* private mode: asks again */ }
      win.location.reload();
    }
    const guard = makeTabGuard(win, function (fresh, release) {
      const wasStopped = stopped;
      stopHere();
      showMessage('dolljar is now open in another tab.', { label: 'Play here', onClick: takeOverHere });
      log.info('dolljar: another tab took over; this one stopped');
      if (!storage) return;
      if (!fresh || wasStopped) {
        storage.halt();
        return;
      }
      storage.flush(function () {
        storage.halt();
        log.info('storage: handed the progress over to the other tab');
        release();
      });
    });

    const Module = {
      canvas,
      arguments: query.args.concat(['--data-dir=' + kDataDir]),
      print(text) { log.log(text); },
      printErr(text) { log[consoleLevel(text)](text); },
      // Emscripten reports the content download as "Downloading data... (got/total)".
      setStatus(text) {
        const p = progressFromStatus(text);
        if (p !== null && !stopped) bar.style.width = (p * 100).toFixed(1) + '%';
      },
      preRun: [function () {
        Module.ENV.DOLLJAR_CONTENT = kContentDir;
        if (pacing.timer) Module.ENV.DOLLJAR_WEB_TIMER = '1';
        if (pacing.fast) Module.ENV.DOLLJAR_WEB_FAST = '1';
        // Downloads are under way by now; the graphics check and the tab check run beside them.
        Module.addRunDependency('dolljar-ready');
        win.setTimeout(function () {
          if (!hasWebGL2(doc)) {
            stopped = true;
            showMessage('dolljar needs WebGL 2, which this browser does not offer or has turned off. ' +
                        'A recent Chrome, Firefox, Safari or Edge plays it.');
            log.warn('dolljar: WebGL 2 is missing; the game was not started');
            return;
          }
          let takeOver = false;
          try {
            takeOver = win.sessionStorage.getItem(kTakeoverKey) === '1';
            win.sessionStorage.removeItem(kTakeoverKey);
          } catch (e) { /* no session storage: ask */ }
          claimAndStart(takeOver);
        }, 0);
      }],
      // main has returned with the first scene loaded and the frame loop set: the game shows.
      postRun: [function () {
        started = true;
        if (!stopped) overlay.hidden = true;
        log.log('dolljar: running');
        win.setInterval(function () { if (!stopped) storage.persist(); }, kPersistSeconds * 1000);
      }],
      // Called by the game after each committed preference write.
      dolljarPersist() {
        if (storage && !stopped) storage.persist();
      },
      // Called by the game after its first frame: the start screen is up.
      onFirstFrame() {
        log.log('dolljar: first frame at ' + Math.round(win.performance.now()) + ' ms');
      },
      // Called by the game when its frame loop ends (--frames reached, or quit), or when it cannot start.
      onGameEnd(code, frames, busyMs, wallMs, scale) {
        stopped = true;
        if (code !== 0) showMessage('The game could not start. The browser console says why.');
        storage.persist(function () {
          log.log('storage: saved [' + storage.files().join(',') + ']');
          log.log('dolljar: finished exit=' + code + ' frames=' + (frames || 0) +
                  ' frame_ms=' + (frames ? (busyMs / frames).toFixed(3) : '0') +
                  ' fps=' + (frames && wallMs ? (frames * 1000 / wallMs).toFixed(2) : '0') +
                  ' scale=' + (scale || 1).toFixed(2));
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

    let storageOpened = false;
    function claimAndStart(takeOver) {
      guard.claim(takeOver).then(function (ours) {
        if (!ours) {
          showMessage('dolljar is already open in another tab.', { label: 'Play here', onClick: function () {
            if (action) action.hidden = true;
            status.textContent = 'Taking over…';
            claimAndStart(true);
          } });
          log.info('dolljar: open in another tab; waiting to be asked to take over');
          guard.whenFree(function () {
            log.info('dolljar: the other tab closed; playing here');
            startHere();
          });
          return;
        }
        startHere();
      });
    }
    function startHere() {
      if (storageOpened) return;  // the lock came twice: by takeover and by the other tab closing
      storageOpened = true;
      overlay.classList.remove('message');
      if (action) action.hidden = true;
      status.textContent = 'Loading…';
      const FS = Module.FS;
      FS.mkdir(kDataDir);
      FS.mount(FS.filesystems.IDBFS, {}, kDataDir);
      storage = makeStorage(FS, log, function () {
        tell('Progress cannot be saved in this browser right now; it is kept until the page closes.');
      });
      storage.restore(function () {
        log.log('storage: restored [' + storage.files().join(',') + ']');
        Module.removeRunDependency('dolljar-ready');
      });
    }

    // Leaving the page or hiding the tab saves first: a phone may never bring it back.
    win.addEventListener('pagehide', function () { if (storage && !stopped) storage.persist(); });
    doc.addEventListener('visibilitychange', function () {
      if (doc.visibilityState === 'hidden' && storage && !stopped) storage.persist();
      audio.update();
    });
    win.addEventListener('error', function (e) {
      showMessage('The page failed: ' + (e.message || e) + '. Reload to try again.');
    });
    const audio = makeAudioUnlock(win, function () {
      const sdl = Module.SDL2;
      return sdl && sdl.audioContext ? [sdl.audioContext] : [];
    });
    Module.dolljarAudio = audio;
    // SDL opens its audio context during start-up; the unlock starts watching it then.
    Module.postRun.push(function () { audio.update(); });
    win.Module = Module;

    // The game's script is requested at once: it fetches the wasm and the content while the checks run.
    const template = doc.getElementById('game-script');
    const original = template.content.querySelector('script');
    const script = doc.createElement('script');
    script.src = original.getAttribute('src');
    script.onerror = function () { showMessage('The game could not be downloaded. Check the connection and reload.'); };
    doc.body.appendChild(script);
    return Module;
  }

  const api = { argsFromQuery, pacingAsked, progressFromStatus, consoleLevel, makeStorage, makeAudioUnlock,
                makeTabGuard, hasWebGL2, boot };
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else root.dolljarLaunch = api;
})(typeof window !== 'undefined' ? window : globalThis);
