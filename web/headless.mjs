// Drives the page in headless Chromium over the DevTools protocol on a pipe (no port, no extra
// packages): console lines and uncaught errors as they happen, a screenshot of the exact viewport when
// the game says it is done, and a clean close so the browser's storage is written to the profile.
import { spawn } from 'node:child_process';
import fs from 'node:fs';

// WebGL2 through the software rasteriser.
const kFlags = [
  '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--no-first-run', '--no-default-browser-check', '--mute-audio', '--hide-scrollbars',
  '--disable-extensions', '--disable-background-networking', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--remote-debugging-pipe',
];

// `--name value` from this process's command line, else the fallback.
export function cliOption(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

export function findChromium() {
  const candidates = [process.env.DOLLJAR_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];
  return candidates.find((c) => c && fs.existsSync(c)) || null;
}

// One DevTools connection: send(method, params, sessionId) -> Promise of the result; events to onEvent.
function connect(child, onEvent) {
  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];
  let nextId = 1;
  let buffered = '';
  const waiting = new Map();
  fromBrowser.on('data', (chunk) => {
    buffered += chunk.toString('utf8');
    let end;
    while ((end = buffered.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id && waiting.has(message.id)) {
        const { resolve, reject, method } = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else if (message.method) {
        onEvent(message);
      }
    }
  });
  return (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject, method });
    toBrowser.write(JSON.stringify(sessionId ? { id, method, params, sessionId } : { id, method, params }) + '\0');
  });
}

function consoleText(args) {
  return args.map((a) => (a.value !== undefined ? String(a.value) : a.description || a.type)).join(' ');
}

// options: { chromium, url, profile, width, height, timeoutMs, until(text) -> bool, screenshot (path),
//            extraFlags, taps: [{ when: /console line/, delayMs, x, y, kind: 'mouse' | 'touch' }] }. Runs until a console line satisfies `until` (or the timeout), takes the
// screenshot if asked, closes the browser. Resolves { console: [{level, text}], errors: [text],
// finished, timedOut, dom }.
export async function runPage(o) {
  const flags = [...kFlags, ...(o.extraFlags || [])];
  if (o.profile) flags.push(`--user-data-dir=${o.profile}`);
  const child = spawn(o.chromium, [...flags, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolve) => child.on('close', resolve));
  const result = { console: [], errors: [], finished: false, timedOut: false, dom: '', stderr: '' };
  let finish;
  const done = new Promise((resolve) => { finish = resolve; });
  const send = connect(child, (event) => {
    if (event.method === 'Runtime.consoleAPICalled') {
      const text = consoleText(event.params.args);
      result.console.push({ level: event.params.type, text });
      if (event.params.type === 'error') result.errors.push(text);
      if (o.until && o.until(text)) { result.finished = true; finish(); }
      for (const tap of o.taps || []) {
        if (!tap.done && tap.when.test(text)) {
          tap.done = true;
          setTimeout(() => pendingTaps.push(tap), tap.delayMs || 0);
        }
      }
    } else if (event.method === 'Runtime.exceptionThrown') {
      const d = event.params.exceptionDetails;
      result.errors.push((d.exception && d.exception.description) || d.text);
    } else if (event.method === 'Log.entryAdded' && event.params.entry.level === 'error') {
      result.errors.push(`${event.params.entry.text} (${event.params.entry.url || event.params.entry.source})`);
    }
  });
  const pendingTaps = [];
  const timer = setTimeout(() => { result.timedOut = true; finish(); }, o.timeoutMs || 300000);
  try {
    const { targetInfos } = await send('Target.getTargets');
    const page = targetInfos.find((t) => t.type === 'page');
    const { sessionId } = await send('Target.attachToTarget', { targetId: page.targetId, flatten: true });
    await send('Runtime.enable', {}, sessionId);
    await send('Log.enable', {}, sessionId);
    await send('Page.enable', {}, sessionId);
    await send('Emulation.setDeviceMetricsOverride',
      { width: o.width || 540, height: o.height || 960, deviceScaleFactor: 1, mobile: false }, sessionId);
    await send('Page.navigate', { url: o.url }, sessionId);
    if (!o.until) setTimeout(finish, o.settleMs || 2000);
    // Taps wait for their console line; a mouse press needs a move first to land on the canvas.
    const tapper = setInterval(async () => {
      const tap = pendingTaps.shift();
      if (!tap) return;
      try {
        if (tap.kind === 'touch') {
          const points = [{ x: tap.x, y: tap.y, id: 1 }];
          await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points }, sessionId);
          await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }, sessionId);
        } else {
          const at = { x: tap.x, y: tap.y };
          await send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at }, sessionId);
          await send('Input.dispatchMouseEvent', { type: 'mousePressed', button: 'left', clickCount: 1, ...at }, sessionId);
          await new Promise((r) => setTimeout(r, 150));  // held across a few frames
          await send('Input.dispatchMouseEvent', { type: 'mouseReleased', button: 'left', clickCount: 1, ...at }, sessionId);
        }
      } catch (err) {
        result.errors.push('tapping failed: ' + err.message);
      }
    }, 50);
    await done;
    clearInterval(tapper);
    if (o.screenshot) {
      const shot = await send('Page.captureScreenshot', { format: 'png' }, sessionId);
      fs.writeFileSync(o.screenshot, Buffer.from(shot.data, 'base64'));
    }
    const dom = await send('Runtime.evaluate', { expression: 'document.documentElement.outerHTML', returnByValue: true }, sessionId);
    result.dom = dom.result.value || '';
    await send('Browser.close');
  } catch (err) {
    result.errors.push('driving the browser failed: ' + err.message);
    child.kill('SIGKILL');
  } finally {
    clearTimeout(timer);
  }
  await Promise.race([exited, new Promise((r) => setTimeout(r, 10000))]);
  if (child.exitCode === null) child.kill('SIGKILL');
  result.stderr = stderr;
  return result;
}
