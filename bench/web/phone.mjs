// The page as a phone meets it, in headless Chromium on the software renderer: time from navigation
// to the start screen ("TAP TO PLAY", the game's first frame; median of fresh loads), bytes on the wire
// for a fresh visit, and frame rates at one and two device pixels per point with the 3D resolution scale
// adapting (auto) and off (every screen pixel).
// With --shots FOLDER it only takes the pictures of a played level on a phone upright (with a notch's
// safe-area insets), turned sideways, and a tablet.
//   node bench/web/phone.mjs --web build/web/bin [--frames 300] [--loads 3] [--shots docs/screenshots]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from '../../web/serve.mjs';
import { cliOption as option, findChromium, launchBrowser } from '../../web/headless.mjs';

const webBin = path.resolve(option('web', 'build/web/bin'));
const frames = Number(option('frames', '300'));
const loads = Number(option('loads', '3'));
const shots = option('shots', '');
const chromium = findChromium();
if (!chromium) {
  console.log('SKIP: no Chromium');
  process.exit(77);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dolljar-phone-'));
const { server, url } = await serve(webBin);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function visit(query, view, until, timeoutMs) {
  const browser = await launchBrowser({ chromium, profile: fs.mkdtempSync(path.join(scratch, 'p')) });
  try {
    const page = await browser.open(`${url}dolljar.html?${query}`, view);
    const line = await page.waitFor(until, timeoutMs);
    return { line, bytes: page.bytes };
  } finally {
    await browser.close();
  }
}

async function shoot(folder) {
  const views = [
    ['web-phone-portrait.png', { width: 390, height: 844, dpr: 2, touch: true }, { top: 47, bottom: 34 }],
    ['web-phone-landscape.png', { width: 844, height: 390, dpr: 2, touch: true }, { left: 47, right: 47, bottom: 21 }],
    ['web-tablet.png', { width: 820, height: 1180, dpr: 2, touch: true }, { top: 24, bottom: 20 }],
  ];
  for (const [name, view, insets] of views) {
    const browser = await launchBrowser({ chromium, profile: fs.mkdtempSync(path.join(scratch, 'p')) });
    try {
      const page = await browser.open(null, view);
      await page.send('Emulation.setSafeAreaInsetsOverride', { insets }).catch((err) => console.log(`${name}: no safe-area emulation (${err.message})`));
      await page.navigate(`${url}dolljar.html?seed=1&autoplay=1&fast=1&frames=1500`);
      await page.waitFor(/^dolljar: finished /, 600000);
      await page.screenshot(path.join(folder, name));
      console.log(`phone: wrote ${path.join(folder, name)}`);
    } finally {
      await browser.close();
    }
  }
}

try {
  if (shots) {
    fs.mkdirSync(shots, { recursive: true });
    await shoot(shots);
  } else {
    await measure();
  }
} finally {
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}

async function measure() {
  const phone = { width: 390, height: 844, dpr: 2, touch: true };
  const starts = [];
  let bytes = 0;
  for (let i = 0; i < loads; i++) {
    const r = await visit('', phone, /^dolljar: first frame at (\d+) ms/, 120000);
    const m = r.line && /at (\d+) ms/.exec(r.line);
    if (m) starts.push(Number(m[1]));
    bytes = r.bytes;
  }
  console.log(`phone: tap_to_play_ms median=${median(starts)} of [${starts.join(', ')}]`);
  console.log(`phone: bytes_on_wire=${bytes} (${(bytes / 1048576).toFixed(2)} MB, fresh visit)`);
  for (const dpr of [1, 2]) {
    for (const scale of ['auto', '1']) {
      const r = await visit(`seed=1&autoplay=1&timer=1&frames=${frames}&render-scale=${scale}`,
        { ...phone, dpr }, /^dolljar: finished /, 600000);
      const m = r.line && /fps=([\d.]+) scale=([\d.]+)/.exec(r.line);
      const fps = m ? Number(m[1]) : 0;
      console.log(`phone: dpr=${dpr} render_scale=${scale} fps=${fps.toFixed(1)} frame_ms=${fps ? (1000 / fps).toFixed(1) : '-'}` +
                  ` final_scale=${m ? m[2] : '-'}`);
    }
  }
}
