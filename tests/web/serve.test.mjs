// The local page server never hands out a file from outside the build folder.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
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

test('the server sends wasm with its type, and 404 for what is missing', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-'));
  fs.writeFileSync(path.join(dir, 'dolljar.html'), '<p>page</p>');
  fs.writeFileSync(path.join(dir, 'dolljar.wasm'), Buffer.from([0, 97, 115, 109]));
  const { server, url } = await serve(dir);
  try {
    const wasm = await fetch(url + 'dolljar.wasm');
    assert.equal(wasm.headers.get('content-type'), 'application/wasm');
    assert.equal(wasm.headers.get('cache-control'), 'no-store');
    assert.equal((await fetch(url)).status, 200, 'the folder itself serves the page');
    assert.equal((await fetch(url + 'nothing.js')).status, 404);
  } finally {
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
