// Two tabs of one browser: the first plays; the second says the game is open elsewhere and reads or
// writes nothing until asked; taking over stops the first tab, which hands over its progress, and the
// second goes on from there. The stopped tab never writes again.
import { launchBrowser } from '../../web/headless.mjs';
import { levelsLogged, sleep, startSession, until } from './session.mjs';

const kView = { width: 540, height: 960 };
const s = await startSession('tabs');
const browser = await launchBrowser({ chromium: s.chromium, profile: s.profile('tabs') });
const text = (page, id) => page.evaluate(`(function () { const e = document.getElementById('${id}'); return e && !e.hidden && !(e.closest('[hidden]')) ? e.textContent : null; })()`);
// Clicks the page's button with the mouse where it is drawn.
async function pressAction(page) {
  const box = await page.evaluate(`(function () { const r = document.getElementById('action').getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
  await page.tap(box.x, box.y, 'mouse');
}
try {
  // A plays until it has won a level and started the next.
  const a = s.keep(await browser.open(`${s.url}dolljar.html?verbose=1&seed=1&autoplay=1&fast=1`, kView), 'tab-a');
  if (!(await a.waitFor(/^\[(?:info|debug)\] autoplay: level \d+ won/, 240000))) s.fail('tab A won no level (see tab-a.console.txt)');
  await until(async () => levelsLogged(a).some((l) => l >= 2), 60000);
  const reached = Math.max(0, ...levelsLogged(a));
  console.log(`tab A reached level ${reached}`);

  // B is refused: a message and a button, no storage touched, and A keeps playing.
  const b = s.keep(await browser.open(`${s.url}dolljar.html?verbose=1&seed=2&fast=1`, kView), 'tab-b');
  const refused = await until(() => text(b, 'action'), 60000);
  const refusal = await text(b, 'status');
  console.log(`tab B says: "${refusal}" [${refused}]`);
  if (!refused || !/open in another tab/.test(refusal || '')) s.fail(`tab B was not told the game is open in another tab (status: "${refusal}")`);
  if (b.find(/^storage: restored/)) s.fail('the refused tab read the saved progress');
  const merges = () => a.console.filter((l) => /autoplay: (merge|level)/.test(l.text)).length;
  const m0 = merges();
  await until(async () => merges() > m0, 60000);
  if (merges() === m0) s.fail('tab A stopped playing while tab B was refused');
  const lastA = Math.max(0, ...levelsLogged(a));

  // B takes over: A stops and hands over; B starts from A's progress.
  await pressAction(b);
  if (!(await b.waitFor(/^storage: restored/, 60000))) s.fail('tab B did not start after "Play here"');
  if (!(await a.waitFor(/another tab took over/, 30000))) s.fail('tab A was not told that tab B took over');
  if (!(await until(() => b.waitFor(/^\[(?:info|debug)\] -?\d+$/, 100), 60000))) s.fail('tab B built no level');
  const stopped = await text(a, 'status');
  if (!/now open in another tab/.test(stopped || '')) s.fail(`tab A does not say it was taken over (status: "${stopped}")`);
  const bLevel = levelsLogged(b)[0];
  const finalA = Math.max(0, ...levelsLogged(a));
  console.log(`tab A was at level ${finalA} when taken over; tab B starts at level ${bLevel}`);
  if (!(bLevel >= lastA)) s.fail(`tab B starts at level ${bLevel}, behind tab A's level ${lastA}`);

  // A stays stopped: no more frames, no saves.
  const linesA = a.console.length;
  await sleep(3000);
  const after = a.console.slice(linesA).filter((l) => /autoplay|storage: saved|\[(?:info|debug)\] -?\d+$/.test(l.text));
  if (after.length) s.fail('the taken-over tab went on: ' + after.map((l) => l.text).join(' | '));
  if (!(await text(a, 'action'))) s.fail('the taken-over tab offers no way to play there again');
  s.noErrors(a, 'tab A');
  s.noErrors(b, 'tab B');
} catch (err) {
  s.fail('driving the browser failed: ' + err.message);
} finally {
  await browser.close();
}
await s.finish('tabs passed: one plays, the other is refused and takes over with the progress');
