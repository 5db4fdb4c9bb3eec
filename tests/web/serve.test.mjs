// The local page server never hands out a file from outside the build folder, and sends what a static
// host should: compressed copies, their length, and validators that make a revisit cheap.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { resolveInside, serve } from '../../web/serve.mjs';

test('request paths resolve inside the served folder or not at all', () => {
  const root = '/srv/bin';
  const cases = [
    ['/dolljar.html', '/srv/bin/dolljar.html'],
    ['/dolljar.html?seed=1&frames=3', '/srv/bin/dolljar.html'],
    ['/a/../dolljar.wasm', '/srv/bin/dolljar.wasm'],
    ['/../etc/passwd', '/srv/bin/etc/passwd'],
    ['/%2e%2e/%2e%2e/etc/passwd', '/srv/bin/etc/passwd'],
    ['/..%2fsecret', '/srv/bin/secret'],
    ['/x%00.html', null],
    ['/%E0%A4%A', null],
  ];
  for (const [url, expected] of cases) assert.equal(resolveInside(root, url), expected, url);
});

// A build folder with a wasm file, its compressed copies, and a page without any.
async function withServer(body, options) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-'));
  const wasm = Buffer.concat([Buffer.from([0, 97, 115, 109]), Buffer.alloc(4000, 7)]);
  fs.writeFileSync(path.join(dir, 'dolljar.html'), '<p>page</p>');
  fs.writeFileSync(path.join(dir, 'dolljar.wasm'), wasm);
  fs.writeFileSync(path.join(dir, 'dolljar.wasm.br'), zlib.brotliCompressSync(wasm));
  fs.writeFileSync(path.join(dir, 'dolljar.wasm.gz'), zlib.gzipSync(wasm));
  const { server, url } = await serve(dir, 0, options);
  try {
    await body({ dir, url, wasm });
  } finally {
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('the server sends the compressed copy the browser takes, with its length and type', async () => {
  await withServer(async ({ dir, url, wasm }) => {
    const cases = [
      ['br, gzip', 'br', zlib.brotliDecompressSync],
      ['gzip;q=1, br;q=0', 'gzip', zlib.gunzipSync],
      ['identity', null, (b) => b],
    ];
    for (const [accept, encoding, decode] of cases) {
      // node's fetch would decode the body itself; the raw bytes come through http.get.
      const r = await new Promise((resolve) => import('node:http').then((http) => http.get(url + 'dolljar.wasm',
        { headers: { 'Accept-Encoding': accept } }, (res) => {
          const chunks = [];
          res.on('data', (c) => chunks.push(c));
          res.on('end', () => resolve({ headers: res.headers, body: Buffer.concat(chunks) }));
        })));
      assert.equal(r.headers['content-encoding'], encoding || undefined, accept);
      assert.equal(Number(r.headers['content-length']), r.body.length, accept);
      assert.equal(r.headers['content-type'], 'application/wasm');
      assert.equal(r.headers.vary, 'Accept-Encoding');
      assert.deepEqual(decode(r.body), wasm, accept);
    }
    // A compressed copy older than the file is stale: the file goes out as it is.
    const old = new Date(Date.now() - 60000);
    fs.utimesSync(path.join(dir, 'dolljar.wasm.br'), old, old);
    fs.utimesSync(path.join(dir, 'dolljar.wasm.gz'), old, old);
    const fresh = await fetch(url + 'dolljar.wasm', { headers: { 'Accept-Encoding': 'br, gzip' } });
    assert.equal(fresh.headers.get('content-encoding'), null);
    assert.deepEqual(Buffer.from(await fresh.arrayBuffer()), wasm);
  });
});

test('a revisit with the validators gets 304 until the file changes; missing files are 404', async () => {
  await withServer(async ({ dir, url }) => {
    const first = await fetch(url + 'dolljar.html');
    assert.equal(first.status, 200, 'the page');
    assert.equal(first.headers.get('cache-control'), 'no-cache', 'kept, but checked on each use');
    const tag = first.headers.get('etag');
    const modified = first.headers.get('last-modified');
    assert.ok(tag && modified);
    assert.equal((await fetch(url + 'dolljar.html', { headers: { 'If-None-Match': tag } })).status, 304);
    assert.equal((await fetch(url + 'dolljar.html', { headers: { 'If-Modified-Since': modified } })).status, 304);
    const later = new Date(Date.now() + 5000);
    fs.writeFileSync(path.join(dir, 'dolljar.html'), '<p>rebuilt page</p>');
    fs.utimesSync(path.join(dir, 'dolljar.html'), later, later);
    assert.equal((await fetch(url + 'dolljar.html', { headers: { 'If-None-Match': tag } })).status, 200, 'a rebuilt file is sent again');
    assert.equal((await fetch(url)).status, 200, 'the folder itself serves the page');
    assert.equal((await fetch(url + 'nothing.js')).status, 404);
  });
});

test('cross-origin isolation headers go out only when asked for', async () => {
  const cases = [
    [undefined, null, null],
    [{ isolated: true }, 'same-origin', 'require-corp'],
  ];
  for (const [options, opener, embedder] of cases) {
    await withServer(async ({ url }) => {
      for (const file of ['dolljar.html', 'dolljar.wasm']) {
        const r = await fetch(url + file);
        assert.equal(r.headers.get('cross-origin-opener-policy'), opener, file);
        assert.equal(r.headers.get('cross-origin-embedder-policy'), embedder, file);
      }
    }, options);
  }
});
