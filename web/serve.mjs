// A small static file server for the browser build, bound to 127.0.0.1 only. It sends what a good
// static host sends (docs/web.md lists it): the precompressed copy the build made (name.br, name.gz)
// when the browser takes it, Content-Length, and validators (ETag, Last-Modified) with a revalidating
// cache, so a second visit downloads nothing unchanged and a rebuilt page never runs a stale .wasm.
//   node web/serve.mjs <folder> [port]   prints the URL of dolljar.html and serves until stopped.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
};
// Best first; the build writes both next to each file worth compressing.
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

// Maps a request path to a file inside `root`, or null when it would leave the folder.
export function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const rootAbs = path.resolve(root);
  const file = path.resolve(rootAbs, '.' + path.posix.normalize('/' + decoded));
  if (file !== rootAbs && !file.startsWith(rootAbs + path.sep)) return null;
  return file;
}

// The copy of `file` to send for an Accept-Encoding header: { file, encoding } (encoding null: as is).
// A compressed copy older than its source is stale and never sent.
export function pickEncoding(file, acceptEncoding) {
  const accepted = new Set(String(acceptEncoding || '').split(',')
    .map((part) => part.trim().split(';'))
    .filter(([, q]) => !q || Number(q.trim().replace(/^q=/, '')) > 0)
    .map(([name]) => name.trim().toLowerCase()));
  const source = fs.statSync(file);
  for (const [encoding, suffix] of kEncodings) {
    if (!accepted.has(encoding)) continue;
    try {
      const copy = fs.statSync(file + suffix);
      if (copy.isFile() && copy.mtimeMs >= source.mtimeMs) return { file: file + suffix, encoding };
    } catch {
      // no such copy
    }
  }
  return { file, encoding: null };
}

// options.isolated: cross-origin isolation headers, which give the page the browser's fine timer (the
// physics benchmark's page needs it; the game does not).
export function serve(root, port = 0, { isolated = false } = {}) {
  const server = http.createServer((req, res) => {
    let file = resolveInside(root, req.url || '/');
    if (file && fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'dolljar.html');
    if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    const chosen = pickEncoding(file, req.headers['accept-encoding']);
    const stat = fs.statSync(chosen.file);
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${chosen.encoding ? '-' + chosen.encoding : ''}"`;
    const headers = {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      // Kept, but checked with the server on every use: a rebuilt page must not run a stale .wasm.
      'Cache-Control': 'no-cache',
      'ETag': tag,
      'Last-Modified': stat.mtime.toUTCString(),
      'Vary': 'Accept-Encoding',
    };
    if (isolated) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    if (chosen.encoding) headers['Content-Encoding'] = chosen.encoding;
    const match = req.headers['if-none-match'];
    const since = Date.parse(req.headers['if-modified-since'] || '');
    if ((match && match.split(',').map((t) => t.trim()).includes(tag)) ||
        (!match && !Number.isNaN(since) && Math.floor(stat.mtimeMs / 1000) <= Math.floor(since / 1000))) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    fs.createReadStream(chosen.file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = process.argv[2];
  if (!root || !fs.existsSync(path.join(root, 'dolljar.html'))) {
    console.error(`serve: no dolljar.html in '${root || ''}' (build the web preset first)`);
    process.exit(2);
  }
  const port = Number(process.argv[3] || 8080);
  serve(root, port).then(({ url }) => {
    console.log(`dolljar in the browser: ${url}dolljar.html   (Ctrl+C stops the server)`);
  }, (err) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${err.message}`);
    process.exit(1);
  });
}
