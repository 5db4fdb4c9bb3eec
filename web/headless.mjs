// Drives the page in headless Chromium over the DevTools protocol on a pipe (no port, no extra
// packages): console lines and uncaught errors as they happen, touch and mouse input, screenshots of
// the exact viewport, several tabs of one browser profile, and a clean close so the browser's storage
// is written to the profile.
import { spawn } from 'node:child_process';
import fs from 'node:fs';

// WebGL2 through the software rasteriser.
const kFlags = [
  '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--no-first-run', '--no-default-browser-check', '--mute-audio', '--hide-scrollbars',
  '--disable-extensions', '--disable-background-networking', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows', '--remote-debugging-pipe',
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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
  fromBrowser.on('close', () => {
    for (const { reject, method } of waiting.values()) reject(new Error(`${method}: the browser went away`));
    waiting.clear();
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

// A tab: its console ({level, text}), its page errors, and the input and queries the tests need.
class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    this.errors = [];
    this.bytes = 0;  // bytes on the wire (encoded) for every finished request
    this.watchers = [];
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  onEvent(event) {
    const p = event.params;
    if (event.method === 'Runtime.consoleAPICalled') {
      const text = consoleText(p.args);
      this.console.push({ level: p.type, text, at: Date.now() });
      if (p.type === 'error') this.errors.push(text);
      this.watchers = this.watchers.filter((w) => !(w.test(text) && (w.resolve(text), true)));
    } else if (event.method === 'Runtime.exceptionThrown') {
      const d = p.exceptionDetails;
      this.errors.push((d.exception && d.exception.description) || d.text);
    } else if (event.method === 'Log.entryAdded' && p.entry.level === 'error') {
      this.errors.push(`${p.entry.text} (${p.entry.url || p.entry.source})`);
    } else if (event.method === 'Network.loadingFinished') {
      this.bytes += p.encodedDataLength;
    }
  }

  // Resolves with the first console line (from now on, or already seen if `seen`) that matches, or
  // null after timeoutMs.
  waitFor(re, timeoutMs, { seen = true } = {}) {
    const test = (text) => re.test(text);
    if (seen) {
      const line = this.console.find((l) => test(l.text));
      if (line) return Promise.resolve(line.text);
    }
    return new Promise((resolve) => {
      const w = { test, resolve };
      this.watchers.push(w);
      setTimeout(() => { this.watchers = this.watchers.filter((x) => x !== w); resolve(null); }, timeoutMs);
    });
  }

  find(re) {
    for (const l of this.console) { const m = re.exec(l.text); if (m) return m; }
    return null;
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`evaluate ${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  }

  async navigate(url) { await this.send('Page.navigate', { url }); }

  // A tap through the browser's touch events, or a mouse click held across a few frames.
  async tap(x, y, kind = 'touch') {
    if (kind === 'touch') {
      await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
      await sleep(60);
      await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    } else {
      const at = { x, y };
      await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at });
      await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', button: 'left', clickCount: 1, ...at });
      await sleep(150);
      await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', button: 'left', clickCount: 1, ...at });
    }
  }

  // Live event listeners after a full garbage collection (a collected request's handlers do not count).
  async listeners() {
    await this.send('HeapProfiler.collectGarbage');
    const { metrics } = await this.send('Performance.getMetrics');
    const m = metrics.find((x) => x.name === 'JSEventListeners');
    return m ? m.value : -1;
  }

  async screenshot(file) {
    const shot = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(shot.data, 'base64'));
  }

  async dom() { return (await this.evaluate('document.documentElement.outerHTML')) || ''; }

  async close() { await this.browser.send('Target.closeTarget', { targetId: this.targetId }); }
}

// options: { chromium, profile, extraFlags }. Resolves a browser with open(url, view) -> Page,
// send(method, params) and close().
export async function launchBrowser(o) {
  const flags = [...kFlags, ...(o.extraFlags || [])];
  if (o.profile) flags.push(`--user-data-dir=${o.profile}`);
  const child = spawn(o.chromium, [...flags, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolve) => child.on('close', resolve));
  const pages = new Map();
  const send = connect(child, (event) => {
    const page = event.sessionId && pages.get(event.sessionId);
    if (page) page.onEvent(event);
  });
  let blank = null;  // the tab the browser starts with, reused by the first open()
  const browser = {
    send,
    get stderr() { return stderr; },
    // view: { width, height, dpr, touch }. The page is attached, sized and navigated.
    async open(url, view = {}) {
      let targetId;
      if (!blank) {
        const { targetInfos } = await send('Target.getTargets');
        blank = targetInfos.find((t) => t.type === 'page');
        targetId = blank.targetId;
      } else {
        ({ targetId } = await send('Target.createTarget', { url: 'about:blank' }));
      }
      const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
      const page = new Page(browser, sessionId, targetId);
      pages.set(sessionId, page);
      for (const domain of ['Runtime', 'Log', 'Page', 'Network', 'Performance']) await page.send(domain + '.enable', {});
      await page.send('Emulation.setDeviceMetricsOverride', {
        width: view.width || 540, height: view.height || 960, deviceScaleFactor: view.dpr || 1, mobile: !!view.touch,
      });
      if (view.touch) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
      if (url) await page.navigate(url);
      return page;
    },
    async close() {
      try {
        await Promise.race([send('Browser.close'), sleep(5000)]);
      } catch {
        // already gone
      }
      await Promise.race([exited, sleep(10000)]);
      if (child.exitCode === null) child.kill('SIGKILL');
    },
  };
  return browser;
}

// One page from start to end, in a browser of its own. options: { chromium, url, profile, width, height,
// dpr, touch, timeoutMs, until(text) -> bool, settleMs, screenshot (path), extraFlags, taps: [{ when:
// /console line/, delayMs, x, y, kind: 'mouse' | 'touch' }] }. Runs until a console line satisfies
// `until` (or the timeout, or settleMs without `until`), takes the screenshot if asked, closes the
// browser. Resolves { console, errors, finished, timedOut, dom, stderr, bytes }.
export async function runPage(o) {
  const result = { console: [], errors: [], finished: false, timedOut: false, dom: '', stderr: '', bytes: 0 };
  const browser = await launchBrowser(o);
  let page = null;
  try {
    page = await browser.open(null, { width: o.width, height: o.height, dpr: o.dpr, touch: o.touch });
    // Taps wait for their console line (watched from before the navigation).
    const taps = (o.taps || []).map((tap) => page.waitFor(tap.when, o.timeoutMs || 300000).then(async (line) => {
      if (!line) return;
      await sleep(tap.delayMs || 0);
      await page.tap(tap.x, tap.y, tap.kind || 'mouse').catch((err) => page.errors.push('tapping failed: ' + err.message));
    }));
    void taps;
    await page.navigate(o.url);
    if (o.until) {
      const ended = await page.waitFor({ test: o.until }, o.timeoutMs || 300000);
      result.finished = ended !== null;
      result.timedOut = ended === null;
    } else {
      await sleep(o.settleMs || 2000);
    }
    if (o.screenshot) await page.screenshot(o.screenshot);
    result.dom = await page.dom();
  } catch (err) {
    (page ? page.errors : result.errors).push('driving the browser failed: ' + err.message);
  } finally {
    await browser.close();
  }
  if (page) Object.assign(result, { console: page.console, errors: page.errors, bytes: page.bytes });
  result.stderr = browser.stderr;
  return result;
}
