// The game in headless Chromium: loads the browser build, runs its first scene for a few thousand
// frames, keeps a 540x960 screenshot, fails on any page error, checks that a second visit with the
// same browser profile finds what the first one saved, and that a browser without WebGL 2 is told so.
//   node tests/web/page_test.mjs --bin build/web/bin --out <folder> [--frames 3000]
// Exit codes: 0 passed, 1 failed, 77 skipped (no Chromium installed).
import fs from 'node:fs';
import path from 'node:path';
import { cliOption as option, launchBrowser, runPage } from '../../web/headless.mjs';
import { decodePng, colourStats } from './png.mjs';
import { startSession } from './session.mjs';

const kWidth = 540, kHeight = 960;
const kView = { width: kWidth, height: kHeight };
// A blank page, or the page's own message on its plain background, is one colour almost everywhere.
const kMaxDominantShare = 0.97;
const kMinColours = 24;

const frames = Number(option('frames', '3000'));
const s = await startSession('page');
const { url, chromium, out } = s;
const profile = s.profile('visits');

function find(run, re) {
  for (const l of run.console) { const m = re.exec(l.text); if (m) return m; }
  return null;
}
function listed(m) {
  return m && m[1] ? m[1].split(',').filter(Boolean) : [];
}
const endOfGame = (text) => /^dolljar: finished /.test(text);

try {
  // fast=1: fixed 1/60 s frames back to back, only some drawn, so a busy machine plays the same game.
  const timeoutMs = 120000 + frames * 60;

  // 1. The first scene for `frames` frames, from a fresh profile.
  const shot = path.join(out, 'web-game.png');
  const first = await runPage({ chromium, url: `${url}dolljar.html?seed=1&autoplay=1&frames=${frames}&fast=1`,
    profile, width: kWidth, height: kHeight, screenshot: shot, until: endOfGame, timeoutMs });
  s.keep(first, 'run1');
  if (first.timedOut) s.fail(`the first run did not end within ${timeoutMs / 1000} s (see run1.console.txt)`);
  const finished = find(first, /^dolljar: finished exit=(-?\d+) frames=(\d+)/);
  if (!finished) s.fail(`the game did not reach the end of its ${frames} frames (see run1.console.txt)`);
  else if (finished[1] !== '0') s.fail(`the game ended with exit code ${finished[1]}`);
  else if (Number(finished[2]) !== frames) s.fail(`the game ran ${finished[2]} frames, not ${frames}`);
  s.noErrors(first, 'the first run');
  // The game's autoplay prints its summary at exit; where it does, it counts the same frames.
  const summary = find(first, /^(autoplay: frames=(\d+).*)$/);
  if (summary) {
    console.log(summary[1]);
    if (Number(summary[2]) !== frames) s.fail(`the autoplay summary counts ${summary[2]} frames, not ${frames}`);
  }
  const saved = listed(find(first, /^storage: saved \[(.*)\]$/));
  if (!saved.length) s.fail('the first run saved nothing to the browser\'s storage');

  if (!fs.existsSync(shot)) {
    s.fail('no screenshot was taken');
  } else {
    const image = decodePng(fs.readFileSync(shot));
    const stats = colourStats(image);
    console.log(`screenshot: ${image.width}x${image.height}, ${stats.colours} colours, ` +
                `most common rgb(${stats.dominant}) on ${(stats.dominantShare * 100).toFixed(1)}%`);
    if (image.width !== kWidth || image.height !== kHeight) s.fail(`the screenshot is ${image.width}x${image.height}`);
    if (stats.dominantShare > kMaxDominantShare || stats.colours < kMinColours) {
      s.fail('the screenshot looks blank or like a message page (web-game.png)');
    }
    if (!/<div id="overlay"[^>]*hidden/.test(first.dom)) s.fail('the loading or message overlay still covers the game');
  }

  // 2. A second visit with the same profile reads back what the first one stored; without autoplay, a
  // mouse click in the jar starts the level, as a tap would. It ends once the level reports its start:
  // the frames after it would only play again what the first visit played.
  const browser = await launchBrowser({ chromium, profile });
  try {
    const second = s.keep(await browser.open(`${url}dolljar.html?seed=2&fast=1&verbose=1`, kView), 'run2');
    // The clicks wait for the level itself (its flow controller logs the stored level as a bare number
    // once built, a debug line: hence verbose), not for a clock that a fast or slow machine would beat,
    // and go on until the level has started: a click during a slow first frame goes unseen, and the
    // level ignores the taps after the one that starts it.
    const kStart = /"status":"start"/;  // a level that starts reports it to the progression analytics
    if (!(await second.waitFor(/\[debug\] -?\d+$/, 120000))) {
      s.fail('the second visit built no level (see run2.console.txt)');
    } else {
      for (const end = Date.now() + 60000; !second.find(kStart) && Date.now() < end;) {
        await second.tap(kWidth / 2, kHeight * 0.62, 'mouse');
        await second.waitFor(kStart, 1000);
      }
      if (!second.find(kStart)) s.fail('a click on the page did not start the level (see run2.console.txt)');
    }
    const restored = listed(second.find(/^storage: restored \[(.*)\]$/));
    const lost = saved.filter((f) => !restored.includes(f));
    if (saved.length && lost.length) s.fail(`the second visit did not find ${lost.join(', ')} saved by the first`);
    s.noErrors(second, 'the second run');
  } finally {
    await browser.close();
  }

  // 3. Without WebGL 2 the page says so instead of staying blank, and the game never starts.
  const noGl = await runPage({ chromium, url: `${url}dolljar.html`, profile: s.profile('nogl'),
    width: kWidth, height: kHeight, extraFlags: ['--disable-3d-apis'], until: (t) => /WebGL 2 is missing/.test(t),
    timeoutMs: 60000 });
  s.keep(noGl, 'nogl');
  const statusText = /<div id="status">([^<]*)<\/div>/.exec(noGl.dom);
  if (!statusText || !/needs WebGL 2/.test(statusText[1])) {
    s.fail('without WebGL 2 the page does not show its message (got: ' + (statusText ? statusText[1] : 'no status') + ')');
  }
  if (noGl.console.some((l) => /^dolljar: (running|first frame)/.test(l.text))) s.fail('without WebGL 2 the game still started');
} catch (err) {
  s.fail('driving the browser failed: ' + err.message);
}
await s.finish(`browser run passed: ${frames} frames, saves kept across visits`);
