// Writes name.br and name.gz beside each file of the page worth compressing (the build runs it after
// linking), so a server sends a compressed copy without compressing on every request.
//   node web/precompress.mjs <folder> [file...]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const kCompressed = ['.wasm', '.data', '.js', '.html'];
const dir = process.argv[2];
const names = process.argv.length > 3 ? process.argv.slice(3)
  : fs.readdirSync(dir).filter((n) => kCompressed.includes(path.extname(n)));
for (const name of names) {
  const file = path.join(dir, name);
  const raw = fs.readFileSync(file);
  const br = zlib.brotliCompressSync(raw, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 10, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length } });
  const gz = zlib.gzipSync(raw, { level: 9 });
  fs.writeFileSync(file + '.br', br);
  fs.writeFileSync(file + '.gz', gz);
  console.log(`precompress: ${name} ${raw.length} bytes, brotli ${br.length}, gzip ${gz.length}`);
}
