// Native against WebAssembly, side by side: the physics pile (bench_physics natively, the same source
// as the page bench_web_physics.html in headless Chromium), a frame of the game (dolljar --headless
// natively, the page in headless Chromium), and the page's download size.
//   node bench/web/compare.mjs --native build/<release>/bin --web build/web/bin [--runs 3]
//        [--frames 600] [--only physics|frame|download]
// The pile runs natively and in the browser by turns, --runs times each, and shows the median of each
// figure (the ratio is the median of each run's own ratio).
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve } from '../../web/serve.mjs';
import { cliOption as option, findChromium, runPage } from '../../web/headless.mjs';
import { runBrowserPile } from './physics.mjs';

const kDownloadGoalBytes = 6 * 1024 * 1024;

const nativeBin = path.resolve(option('native', 'build/release/bin'));
const webBin = path.resolve(option('web', 'build/web/bin'));
const frames = Number(option('frames', '600'));
const runs = Math.max(1, Number(option('runs', '1')));
const only = option('only', '');
const wanted = (part) => !only || only === part;

// "physics: N=30 engine_ms=3.548 raw_ms=3.359 ratio=1.056 gap_m=… asleep_at=370 pile=settling …"
// -> { '30 settling': { engine, raw, ratio, asleepAt } }
function pileLines(text) {
  const out = {};
  const re = /^physics: N=(\d+) engine_ms=([\d.]+) raw_ms=([\d.]+) ratio=([\d.]+) .*?asleep_at=(-?\d+) pile=(\w+)/gm;
  for (const m of text.matchAll(re)) {
    out[`${m[1]} ${m[6]}`] = { engine: Number(m[2]), raw: Number(m[3]), ratio: Number(m[4]), asleepAt: Number(m[5]) };
  }
  return out;
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (v, digits = 3) => (v === undefined ? '-' : v.toFixed(digits)).padStart(7);
const over = (a, b) => (a && b ? (b / a).toFixed(2) + 'x' : '-').padStart(6);

// --- physics pile ---
if (wanted('physics')) {
  const nativePile = path.join(nativeBin, 'bench_physics');
  const chromium = findChromium();
  const haveNative = fs.existsSync(nativePile);
  const haveWeb = chromium && fs.existsSync(path.join(webBin, 'bench_web_physics.html'));
  if (!haveNative) console.log(`(no ${nativePile}: build bench_physics in a release build)`);
  if (!haveWeb) console.log(`(no Chromium or no bench_web_physics.html in ${webBin}: build the web preset)`);
  const native = [], wasm = [];
  for (let run = 1; run <= runs; ++run) {
    // Only the pile the browser build has: bench_physics also holds other pile variants.
    if (haveNative) {
      native.push(pileLines(execFileSync(nativePile, ['--benchmark_filter=^BM_Pile/'],
        { encoding: 'utf8', maxBuffer: 1 << 26 })));
    }
    if (haveWeb) {
      const r = await runBrowserPile({ bin: webBin, chromium });
      if (r.exitCode !== 0) console.log(`(the browser run ${run} did not end cleanly: ${r.lines.slice(-3).join(' | ')})`);
      wasm.push(pileLines(r.lines.join('\n')));
    }
    console.log(`(run ${run} of ${runs} done)`);
  }
  const pick = (list, key, field) => {
    const xs = list.map((rows) => rows[key] && rows[key][field]).filter((x) => x !== undefined);
    return xs.length ? median(xs) : undefined;
  };
  console.log(`physics pile, ms per 0.02 s step, median of ${runs} run(s) each; ratio = engine / plain Bullet`);
  console.log('  dolls pile     | engine: native    wasm  w/n | Bullet: native    wasm  w/n | ratio: native   wasm | asleep_at: native wasm');
  const keys = [...new Set([...native, ...wasm].flatMap((rows) => Object.keys(rows)))]
    .sort((a, b) => parseInt(a) - parseInt(b) || a.localeCompare(b));
  for (const key of keys) {
    const [n, pile] = key.split(' ');
    const e = [pick(native, key, 'engine'), pick(wasm, key, 'engine')];
    const b = [pick(native, key, 'raw'), pick(wasm, key, 'raw')];
    const r = [pick(native, key, 'ratio'), pick(wasm, key, 'ratio')];
    const s = [pick(native, key, 'asleepAt'), pick(wasm, key, 'asleepAt')];
    console.log(`  ${n.padStart(5)} ${pile.padEnd(8)} |      ${fmt(e[0])} ${fmt(e[1])} ${over(e[0], e[1])} |      ` +
                `${fmt(b[0])} ${fmt(b[1])} ${over(b[0], b[1])} |      ${fmt(r[0])} ${fmt(r[1])} |` +
                `      ${fmt(s[0], 0)} ${fmt(s[1], 0)}`);
  }
  console.log('  The two builds round floating point differently, so their piles part ways after a few hundred');
  console.log('  steps: compare rows where both piles are in the same state (asleep_at tells).');
}

// --- a frame of the game ---
function nativeFrameMs() {
  const exe = path.join(nativeBin, 'dolljar');
  if (!fs.existsSync(exe)) return undefined;
  const run = (n) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dolljar-bench-'));
    const t = process.hrtime.bigint();
    const r = spawnSync(exe, ['--headless', '--autoplay', '--seed', '1', '--frames', String(n), '--data-dir', dir],
      { encoding: 'utf8' });
    const ms = Number(process.hrtime.bigint() - t) / 1e6;
    fs.rmSync(dir, { recursive: true, force: true });
    return r.status === 0 ? ms : undefined;
  };
  // Start-up cancels out between a short and a long run.
  const short = run(60), long = run(60 + frames);
  return short !== undefined && long !== undefined ? (long - short) / frames : undefined;
}
async function webFrameMs() {
  const chromium = findChromium();
  if (!chromium || !fs.existsSync(path.join(webBin, 'dolljar.html'))) return undefined;
  const { server, url } = await serve(webBin);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dolljar-bench-profile-'));
  try {
    const r = await runPage({ chromium, url: `${url}dolljar.html?seed=1&autoplay=1&frames=${frames}&timer=1`, profile,
      until: (t) => /^dolljar: finished /.test(t), timeoutMs: 300000 });
    for (const l of r.console) {
      const m = /^dolljar: finished exit=0 frames=\d+ frame_ms=([\d.]+)/.exec(l.text);
      if (m) return Number(m[1]);
    }
    return undefined;
  } finally {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
if (wanted('frame')) {
  const nf = nativeFrameMs();
  const wf = await webFrameMs();
  console.log(`a frame of the game (ms, CPU side): native ${fmt(nf)}, wasm ${fmt(wf)}, w/n ${over(nf, wf)}`);
  console.log('  native: dolljar --headless on Mesa; wasm: the page in headless Chromium on SwiftShader,');
  console.log('  time inside App::RunOneFrame (GL work runs in the GPU process and is only partly counted)');
}

// --- download size ---
if (wanted('download')) {
  let total = 0;
  console.log('page download (gzip -9)');
  for (const f of ['dolljar.html', 'launch.js', 'dolljar.js', 'dolljar.wasm', 'dolljar.data']) {
    const file = path.join(webBin, f);
    if (!fs.existsSync(file)) continue;
    const raw = fs.readFileSync(file);
    const gz = zlib.gzipSync(raw, { level: 9 }).length;
    total += gz;
    console.log(`  ${f.padEnd(14)} ${(raw.length / 1024).toFixed(0).padStart(7)} KiB -> ${(gz / 1024).toFixed(0).padStart(6)} KiB`);
  }
  console.log(`  total ${(total / 1048576).toFixed(2)} MiB gzip, goal ${(kDownloadGoalBytes / 1048576).toFixed(0)} MiB: ` +
              (total <= kDownloadGoalBytes ? 'met' : 'MISSED'));
}
