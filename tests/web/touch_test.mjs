// A phone in headless Chromium (390x844 at two device pixels per point, touch events): one tap turns the
// sound on, and a minute of the bot playing leaves the page with as many event listeners as it began.
import { launchBrowser } from '../../web/headless.mjs';
import { levelsLogged, sleep, startSession, until } from './session.mjs';

const kPhone = { width: 390, height: 844, dpr: 2, touch: true };
const kPlayMs = 60000;
const kSampleMs = 15000;
// A pop-up or the level's own widgets may hold a few listeners while they are up.
const kListenerSlack = 8;

const s = await startSession('touch');
const browser = await launchBrowser({ chromium: s.chromium, profile: s.profile('phone') });
try {
  const page = s.keep(await browser.open(`${s.url}dolljar.html?verbose=1&seed=1&autoplay=1&fast=1`, kPhone), 'phone');
  if (!(await page.waitFor(/^dolljar: first frame/, 120000))) s.fail('the game did not show its first frame');

  // Sound: suspended until a gesture, running after one tap on the canvas.
  const audioState = () => page.evaluate('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"');
  const before = await audioState();
  if (before === 'none') s.fail('the game opened no audio context');
  await page.tap(kPhone.width / 2, kPhone.height * 0.6, 'touch');
  const after = await until(async () => ((await audioState()) === 'running' ? 'running' : null), 5000) || (await audioState());
  console.log(`audio context: ${before} before the tap, ${after} after one touch tap`);
  if (after !== 'running') s.fail(`the audio context is "${after}" after one touch tap, not "running"`);
  if (await page.evaluate('Module.dolljarAudio.listening()')) s.fail('the sound unlock still listens once the sound runs');

  // Listeners, counted after a garbage collection, over a minute of play.
  const counts = [await page.listeners()];
  const started = Date.now();
  while (Date.now() - started < kPlayMs) {
    await sleep(kSampleMs);
    counts.push(await page.listeners());
  }
  console.log(`listeners over ${kPlayMs / 1000} s of play: ${counts.join(' ')}; levels built ${levelsLogged(page).join(',')}`);
  if (Math.max(...counts) > counts[0] + kListenerSlack) s.fail(`event listeners grew from ${counts[0]} to ${Math.max(...counts)}`);
  if (!page.find(/^\[(?:info|debug)\] autoplay: merge/)) s.fail('the bot made no merge in a minute: the game did not play');
  s.noErrors(page, 'the phone page');
} catch (err) {
  s.fail('driving the browser failed: ' + err.message);
} finally {
  await browser.close();
}
await s.finish('phone page passed: sound on after one tap, listeners flat');
