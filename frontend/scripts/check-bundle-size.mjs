// Prints the Brotli sizes of the entry chunk (the main script of dist/index.html plus the chunks it
// imports statically) and of the whole build; fails when the entry exceeds the limit.
import { brotliCompressSync, constants } from 'node:zlib';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The measured size of this stack with every route, the frame and the toasts lazy is about 110 KiB.
const LIMIT_BYTES = 110 * 1024;
const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'dist');

const brotliSize = (file) => brotliCompressSync(readFileSync(file), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

function fail(message) {
  console.error(`bundle size: ${message}`);
  process.exit(1);
}

const indexHtml = path.join(dist, 'index.html');
if (!existsSync(indexHtml)) fail(`${indexHtml} not found; run "npm run build" first`);

const html = readFileSync(indexHtml, 'utf8');
const entrySrc = /<script[^>]*type="module"[^>]*src="([^"]+)"/.exec(html)?.[1];
if (!entrySrc) fail('no module script in dist/index.html');

// The entry and everything it imports statically load before the first screen; dynamic import()s don't.
const staticImport = /(?:^|[;\s}])import\s*(?:[\w*${}\s,]+from\s*)?["']([^"']+\.js)["']/g;
const entryFiles = new Set();
const pending = [path.join(dist, entrySrc.replace(/^\//, ''))];
while (pending.length) {
  const file = pending.pop();
  if (entryFiles.has(file)) continue;
  if (!existsSync(file)) fail(`${path.relative(dist, file)} is referenced but missing`);
  entryFiles.add(file);
  for (const match of readFileSync(file, 'utf8').matchAll(staticImport)) {
    if (match[1].startsWith('.') || match[1].startsWith('/')) {
      pending.push(match[1].startsWith('/') ? path.join(dist, match[1]) : path.resolve(path.dirname(file), match[1]));
    }
  }
}

function allFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? allFiles(full) : [full];
  });
}
const shipped = allFiles(dist).filter((f) => /\.(js|css|html)$/.test(f));

const entryBytes = [...entryFiles].reduce((sum, f) => sum + brotliSize(f), 0);
const totalBytes = shipped.reduce((sum, f) => sum + brotliSize(f), 0);

console.log(`entry (${[...entryFiles].map((f) => path.relative(dist, f)).join(', ')}): ${kib(entryBytes)} brotli`);
console.log(`total (${shipped.length} js/css/html files): ${kib(totalBytes)} brotli`);
if (entryBytes > LIMIT_BYTES) fail(`entry is ${kib(entryBytes)}, above the ${kib(LIMIT_BYTES)} limit`);
console.log(`bundle size: entry within the ${kib(LIMIT_BYTES)} limit`);
