// The site's data cleared under the game: while it plays, it opens its storage again and saves what
// it has (a later visit finds it); cleared while no tab is open, the next visit starts fresh, without
// errors.
import { launchBrowser } from '../../web/headless.mjs';
import { startSession, until } from './session.mjs';

const kView = { width: 540, height: 960 };
const s = await startSession('storage');
const profile = s.profile('cleared');
const origin = new URL(s.url).origin;
// As the browser's own "clear site data" does, for the game's IndexedDB store.
const clear = (page) => page.send('Storage.clearDataForOrigin', { origin, storageTypes: 'indexeddb' });
const saveFailures = (page) => page.console.filter((l) => /saving to the browser failed/.test(l.text));

// 1. Cleared while playing: saved again, once, and no save fails.
let first = null;
let browser = await launchBrowser({ chromium: s.chromium, profile });
try {
  first = s.keep(await browser.open(`${s.url}dolljar.html?verbose=1&seed=1&autoplay=1&fast=1`, kView), 'playing');
  if (!(await first.waitFor(/^\[(?:info|debug)\] autoplay: merge/, 180000))) s.fail('the game made no merge (see playing.console.txt)');
  await until(async () => (await first.evaluate('1')) && first.console.some((l) => /^storage: restored/.test(l.text)), 10000);
  await clear(first);
  if (!(await first.waitFor(/^storage: .*(saving the current progress again|saved the current progress again)/, 20000))) {
    s.fail('clearing the storage while the game was open went unnoticed');
  }
  // The game's next writes reach the new store as well.
  const merges = () => first.console.filter((l) => /autoplay: merge/.test(l.text)).length;
  const m0 = merges();
  await until(async () => merges() > m0, 120000);
  await first.evaluate('new Promise(function (r) { Module.dolljarPersist(); setTimeout(r, 1500); })');
  if (saveFailures(first).length) s.fail(`saves failed after the storage was cleared: ${saveFailures(first)[0].text}`);
  s.noErrors(first, 'the page whose storage was cleared');
} catch (err) {
  s.fail('driving the browser failed: ' + err.message);
} finally {
  await browser.close();
}

// 2. The next visit finds what was saved after the clearing.
browser = await launchBrowser({ chromium: s.chromium, profile });
try {
  const again = s.keep(await browser.open(`${s.url}dolljar.html?verbose=1&seed=2&fast=1`, kView), 'next-visit');
  const restored = await again.waitFor(/^storage: restored/, 120000);
  console.log(`after clearing while open, the next visit: ${restored}`);
  if (!restored || /\[\]$/.test(restored)) s.fail(`the progress saved after the clearing was not found (${restored})`);
  await again.close();

  // 3. Cleared with no tab of the game open: a fresh start, without errors.
  const fresh = s.keep(await browser.open(null, kView), 'fresh');
  await fresh.navigate(`${s.url}launch.js`);
  await clear(fresh);
  await fresh.navigate(`${s.url}dolljar.html?verbose=1&seed=3&fast=1&frames=120`);
  const empty = await fresh.waitFor(/^storage: restored/, 120000);
  if (empty !== 'storage: restored []') s.fail(`after clearing, the visit did not start fresh (${empty})`);
  if (!(await fresh.waitFor(/^dolljar: finished exit=0/, 120000))) s.fail('the fresh visit did not run (see fresh.console.txt)');
  console.log(`cleared with no tab open, the next visit: ${empty}`);
  if (saveFailures(fresh).length) s.fail('the fresh visit failed to save');
  s.noErrors(fresh, 'the fresh visit');
} catch (err) {
  s.fail('driving the browser failed: ' + err.message);
} finally {
  await browser.close();
}
await s.finish('storage passed: cleared while open is saved again, cleared while closed starts fresh');
