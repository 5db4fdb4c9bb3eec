// The physics pile as WebAssembly in headless Chromium: bench/physics/PileBench.cpp built by the web
// preset as the page bench_web_physics.html, run on the page's thread, its lines printed here as they
// come (the same `physics: N=… engine_ms=… raw_ms=… ratio=… gap_m=… asleep_at=… pile=…` lines as
// bench_physics). Both sides of the ratio are in the page: the engine and Bullet, compiled to wasm.
//   node bench/web/physics.mjs [--bin build/web/bin] [--timeout-s 1800]
// Exit codes: 0 the benchmark ran to its end, 1 it did not, 77 no Chromium on this machine.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';
import { cliOption as option, findChromium, launchBrowser } from '../../web/headless.mjs';

const kPage = 'bench_web_physics.html';

// Runs the page to its end. onLine(text) sees every console line as it arrives. Resolves
// { lines, exitCode (null: it never ended), isolated }.
export async function runBrowserPile({ bin, chromium, timeoutMs = 1800000, onLine = () => {} }) {
  // Isolated: the browser rounds performance.now() to 0.1 ms otherwise, coarser than a resting step.
  const { server, url } = await serve(bin, 0, { isolated: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dolljar-bench-physics-'));
  const browser = await launchBrowser({ chromium, profile });
  let page = null;
  try {
    page = await browser.open(url + kPage);
    let shown = 0;
    const forward = () => { for (; shown < page.console.length; ++shown) onLine(page.console[shown].text); };
    const ticker = setInterval(forward, 500);
    const end = await page.waitFor(/^bench: (exit=|aborted)/, timeoutMs);
    clearInterval(ticker);
    forward();
    const lines = page.console.map((l) => l.text);
    for (const e of page.errors) if (!lines.includes(e)) lines.push('page error: ' + e);
    const exit = end && /^bench: exit=(-?\d+)/.exec(end);
    return { lines, exitCode: exit ? Number(exit[1]) : end ? 1 : null, isolated: lines.includes('bench: isolated=1') };
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const bin = path.resolve(option('bin', 'build/web/bin'));
  const timeoutMs = Number(option('timeout-s', '1800')) * 1000;
  const chromium = findChromium();
  if (!chromium) {
    console.log('SKIP: no Chromium found (scripts/setup-web installs the Debian package "chromium")');
    process.exit(77);
  }
  if (!fs.existsSync(path.join(bin, kPage))) {
    console.log(`FAIL: no ${kPage} in ${bin} (cmake --preset web && cmake --build --preset web)`);
    process.exit(1);
  }
  const r = await runBrowserPile({ bin, chromium, timeoutMs, onLine: (text) => console.log(text) });
  if (!r.isolated) console.log('warning: the page was not cross-origin isolated; its timer is rounded to 0.1 ms');
  if (r.exitCode === null) console.log(`FAIL: the benchmark did not end within ${timeoutMs / 1000} s`);
  process.exit(r.exitCode === 0 ? 0 : 1);
}
