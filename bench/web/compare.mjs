// Native against WebAssembly, side by side: the physics pile (bench_physics natively, the same source
// as bench_web_physics.js under node) and a frame of the game (dolljar --headless natively, the page
// in headless Chromium), plus the page's download size.
//   node bench/web/compare.mjs --native build/<release>/bin --web build/web/bin [--frames 600]
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve } from '../../web/serve.mjs';
import { cliOption as option, findChromium, runPage } from '../../web/headless.mjs';

const kDownloadGoalBytes = 6 * 1024 * 1024;

const nativeBin = path.resolve(option('native', 'build/release/bin'));
const webBin = path.resolve(option('web', 'build/web/bin'));
const frames = Number(option('frames', '600'));

// "physics: N=30 engine_ms=3.548 raw_ms=3.359 ratio=1.056" lines -> { 30: { engine, raw } }
function pileLines(text) {
  const out = {};
  for (const m of text.matchAll(/^physics: N=(\d+) engine_ms=([\d.]+) raw_ms=([\d.]+)/gm)) {
    out[m[1]] = { engine: Number(m[2]), raw: Number(m[3]) };
  }
  return out;
}
const fmt = (v) => (v === undefined ? '     -' : v.toFixed(3).padStart(8));
const ratio = (a, b) => (a && b ? (b / a).toFixed(2) + 'x' : '-');

// --- physics pile ---
const nativePile = path.join(nativeBin, 'bench_physics');
const wasmPile = path.join(webBin, 'bench_web_physics.js');
let native = {}, wasm = {};
if (fs.existsSync(nativePile)) native = pileLines(execFileSync(nativePile, { encoding: 'utf8', maxBuffer: 1 << 26 }));
else console.log(`(no ${nativePile}: build bench_physics in a release build)`);
if (fs.existsSync(wasmPile)) {
  wasm = pileLines(execFileSync(process.execPath, ['--no-experimental-fetch', wasmPile],
    { encoding: 'utf8', maxBuffer: 1 << 26, env: { ...process.env, NODE_PATH: '/usr/share/nodejs' } }));
} else console.log(`(no ${wasmPile}: build bench_web_physics in the web preset)`);
console.log('physics pile, ms per 0.02 s step     native      wasm   wasm/native');
for (const n of Object.keys({ ...native, ...wasm }).sort((a, b) => a - b)) {
  for (const kind of ['engine', 'raw']) {
    const a = native[n] && native[n][kind], b = wasm[n] && wasm[n][kind];
    console.log(`  ${String(n).padStart(2)} dolls, ${kind === 'engine' ? 'engine layer' : 'plain Bullet'}        ${fmt(a)}  ${fmt(b)}   ${ratio(a, b)}`);
  }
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
const nf = nativeFrameMs();
const wf = await webFrameMs();
console.log(`a frame of the game (ms, CPU side)     ${fmt(nf)}  ${fmt(wf)}   ${ratio(nf, wf)}`);
console.log('  native: dolljar --headless on Mesa; wasm: the page in headless Chromium on SwiftShader,');
console.log('  time inside App::RunOneFrame (GL work runs in the GPU process and is only partly counted)');

// --- download size ---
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
