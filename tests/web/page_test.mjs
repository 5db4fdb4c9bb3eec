// The game in headless Chromium: loads the browser build, runs its first scene for a few thousand
// frames, keeps a 540x960 screenshot, fails on any page error, checks that a second visit with the
// same browser profile finds what the first one saved, and that a browser without WebGL 2 is told so.
//   node tests/web/page_test.mjs --bin build/web/bin --out <folder> [--frames 3000]
// Exit codes: 0 passed, 1 failed, 77 skipped (no Chromium installed).
import fs from 'node:fs';
import path from 'node:path';
import { serve } from '../../web/serve.mjs';
import { cliOption as option, findChromium, runPage } from '../../web/headless.mjs';
import { decodePng, colourStats } from './png.mjs';

const kWidth = 540, kHeight = 960;
// A blank page, or the page's own message on its plain background, is one colour almost everywhere.
const kMaxDominantShare = 0.97;
const kMinColours = 24;

const bin = path.resolve(option('bin', 'build/web/bin'));
const out = path.resolve(option('out', 'build/web-test'));
const frames = Number(option('frames', '3000'));
const failures = [];
const fail = (why) => { failures.push(why); console.log('FAIL: ' + why); };

const chromium = findChromium();
if (!chromium) {
  console.log('SKIP: no Chromium found (scripts/setup-web installs the Debian package "chromium")');
  process.exit(77);
}
if (!fs.existsSync(path.join(bin, 'dolljar.html'))) {
  console.log(`FAIL: no browser build in ${bin} (cmake --preset web && cmake --build --preset web)`);
  process.exit(1);
}
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
const profile = path.join(out, 'profile');

function pageErrors(run) {
  // Uncaught exceptions, console.error and failed loads, plus the page's own abort line.
  return [...run.errors, ...run.console.filter((l) => /^dolljar: aborted/.test(l.text)).map((l) => l.text)];
}
function find(run, re) {
  for (const l of run.console) { const m = re.exec(l.text); if (m) return m; }
  return null;
}
function listed(m) {
  return m && m[1] ? m[1].split(',').filter(Boolean) : [];
}
function transcript(run, name) {
  fs.writeFileSync(path.join(out, name + '.console.txt'),
    [...run.console.map((l) => `${l.level}: ${l.text}`), ...run.errors.map((e) => 'page error: ' + e)].join('\n') + '\n');
  fs.writeFileSync(path.join(out, name + '.stderr.txt'), run.stderr);
}
const endOfGame = (text) => /^dolljar: finished /.test(text);

const { server, url } = await serve(bin);
try {
  // fast=1: fixed 1/60 s frames back to back, only some drawn, so a busy machine plays the same game.
  const timeoutMs = 120000 + frames * 60;

  // 1. The first scene for `frames` frames, from a fresh profile.
  const shot = path.join(out, 'web-game.png');
  const first = await runPage({ chromium, url: `${url}dolljar.html?seed=1&autoplay=1&frames=${frames}&fast=1`,
    profile, width: kWidth, height: kHeight, screenshot: shot, until: endOfGame, timeoutMs });
  transcript(first, 'run1');
  if (first.timedOut) fail(`the first run did not end within ${timeoutMs / 1000} s (see run1.console.txt)`);
  const finished = find(first, /^dolljar: finished exit=(-?\d+) frames=(\d+)/);
  if (!finished) fail(`the game did not reach the end of its ${frames} frames (see run1.console.txt)`);
  else if (finished[1] !== '0') fail(`the game ended with exit code ${finished[1]}`);
  else if (Number(finished[2]) !== frames) fail(`the game ran ${finished[2]} frames, not ${frames}`);
  for (const e of pageErrors(first)) fail('page error in the first run: ' + e);
  // The game's autoplay prints its summary at exit; where it does, it counts the same frames.
  const summary = find(first, /^(autoplay: frames=(\d+).*)$/);
  if (summary) {
    console.log(summary[1]);
    if (Number(summary[2]) !== frames) fail(`the autoplay summary counts ${summary[2]} frames, not ${frames}`);
  }
  const saved = listed(find(first, /^storage: saved \[(.*)\]$/));
  if (!saved.length) fail('the first run saved nothing to the browser\'s storage');

  if (!fs.existsSync(shot)) {
    fail('no screenshot was taken');
  } else {
    const image = decodePng(fs.readFileSync(shot));
    const stats = colourStats(image);
    console.log(`screenshot: ${image.width}x${image.height}, ${stats.colours} colours, ` +
                `most common rgb(${stats.dominant}) on ${(stats.dominantShare * 100).toFixed(1)}%`);
    if (image.width !== kWidth || image.height !== kHeight) fail(`the screenshot is ${image.width}x${image.height}`);
    if (stats.dominantShare > kMaxDominantShare || stats.colours < kMinColours) {
      fail('the screenshot looks blank or like a message page (web-game.png)');
    }
    if (!/<div id="overlay"[^>]*hidden/.test(first.dom)) fail('the loading or message overlay still covers the game');
  }

  // 2. A second visit with the same profile reads back what the first one stored; without autoplay, a
  // mouse click in the jar starts the level, as a tap would.
  const second = await runPage({ chromium, url: `${url}dolljar.html?seed=2&frames=3000&fast=1&verbose=1`,
    profile, width: kWidth, height: kHeight, until: endOfGame, timeoutMs: 180000,
    // The clicks wait for the level itself (its flow controller logs the stored level as a bare number
    // once built, a debug line: hence verbose), not for a clock that a fast or slow machine would beat;
    // the second click covers a slow first frame (the level ignores taps after the first).
    taps: [300, 1500].map((delayMs) => ({ when: /\[debug\] -?\d+$/, delayMs, x: kWidth / 2, y: kHeight * 0.62, kind: 'mouse' })) });
  transcript(second, 'run2');
  const restored = listed(find(second, /^storage: restored \[(.*)\]$/));
  const lost = saved.filter((f) => !restored.includes(f));
  if (saved.length && lost.length) fail(`the second visit did not find ${lost.join(', ')} saved by the first`);
  for (const e of pageErrors(second)) fail('page error in the second run: ' + e);
  if (!find(second, /^dolljar: finished exit=0/)) fail('the second visit did not run (see run2.console.txt)');
  // A level that starts reports it to the progression analytics.
  const started = second.console.findIndex((l) => /"status":"start"/.test(l.text));
  if (started < 0) fail('a click on the page did not start the level (see run2.console.txt)');

  // 3. Without WebGL 2 the page says so instead of staying blank, and the game never starts.
  const noGl = await runPage({ chromium, url: `${url}dolljar.html`, profile: path.join(out, 'profile-nogl'),
    width: kWidth, height: kHeight, extraFlags: ['--disable-3d-apis'], until: (t) => /WebGL 2 is missing/.test(t),
    timeoutMs: 60000 });
  const statusText = /<div id="status">([^<]*)<\/div>/.exec(noGl.dom);
  if (!statusText || !/needs WebGL 2/.test(statusText[1])) {
    fail('without WebGL 2 the page does not show its message (got: ' + (statusText ? statusText[1] : 'no status') + ')');
  }
  if (noGl.console.some((l) => /^dolljar: (running|first frame)/.test(l.text))) fail('without WebGL 2 the game still started');
} finally {
  server.close();
}

if (failures.length) {
  console.log(`${failures.length} problem(s); transcripts in ${out}`);
  process.exit(1);
}
console.log(`browser run passed: ${frames} frames, saves kept across visits; files in ${out}`);
