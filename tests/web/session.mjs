// What every browser test shares: the build folder and output folder from the command line, a skip
// when there is no Chromium, the local server, failures collected with their reasons, and transcripts
// of every tab's console for the person reading a failure.
//   node tests/web/<test>.mjs --bin build/web/bin --out <folder>
// Exit codes: 0 passed, 1 failed, 77 skipped (no Chromium installed).
import fs from 'node:fs';
import path from 'node:path';
import { serve } from '../../web/serve.mjs';
import { cliOption as option, findChromium } from '../../web/headless.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Uncaught exceptions, console.error and failed loads, plus the page's own abort line.
export function pageErrors(page) {
  return [...page.errors, ...page.console.filter((l) => /^dolljar: aborted/.test(l.text)).map((l) => l.text)];
}

// The stored level the game's flow controller logs, as a bare number, each time a level is built.
export function levelsLogged(page) {
  return page.console.map((l) => /^\[(?:info|debug)\] (-?\d+)$/.exec(l.text)).filter(Boolean).map((m) => Number(m[1]));
}

// Polls `check` (async, truthy when done) until it holds or timeoutMs passes; resolves its last value.
export async function until(check, timeoutMs, everyMs = 200) {
  const end = Date.now() + timeoutMs;
  let value = await check();
  while (!value && Date.now() < end) {
    await sleep(everyMs);
    value = await check();
  }
  return value;
}

export async function startSession(name) {
  const bin = path.resolve(option('bin', 'build/web/bin'));
  const out = path.resolve(option('out', path.join('build/web-test', name)));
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
  const { server, url } = await serve(bin);
  const failures = [];
  const pages = [];
  const startedAt = Date.now();
  return {
    bin, out, chromium, url,
    profile: (tag) => path.join(out, 'profile-' + tag),
    fail(why) { failures.push(why); console.log('FAIL: ' + why); },
    // Pages (or runPage results) whose console is written out at the end, as <name>.console.txt, and
    // the browser's own output, where there is one, as <name>.stderr.txt.
    keep(page, tabName) { pages.push({ page, tabName }); return page; },
    noErrors(page, what) {
      for (const e of pageErrors(page)) { failures.push(`page error in ${what}: ${e}`); console.log(`FAIL: page error in ${what}: ${e}`); }
    },
    async finish(passedText) {
      server.close();
      for (const { page, tabName } of pages) {
        fs.writeFileSync(path.join(out, tabName + '.console.txt'),
          [...page.console.map((l) => `${((l.at - startedAt) / 1000).toFixed(1).padStart(6)} s ${l.level}: ${l.text}`),
           ...page.errors.map((e) => 'page error: ' + e)].join('\n') + '\n');
        if (page.stderr) fs.writeFileSync(path.join(out, tabName + '.stderr.txt'), page.stderr);
      }
      if (failures.length) {
        console.log(`${failures.length} problem(s); transcripts in ${out}`);
        process.exit(1);
      }
      console.log(passedText + `; files in ${out}`);
      process.exit(0);
    },
  };
}
