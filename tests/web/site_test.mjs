// The site folder as a host would receive it, without a browser:
//   node tests/web/site_test.mjs SITE_DIR NATIVE_BINARY
// - it holds the page's files and nothing else, each with .gz and .br
//   copies that unpack to it; what a visit weighs is printed (a size goal
//   is a figure to watch, not a check: bench/page_weight.sh prints it too);
// - the manifest is valid and its icon is the PNG it says;
// - the link-preview picture the page names is the native screenshot of
//   the show's title, four times its size;
// - the service worker keeps exactly files that are there.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { readPng } from './png.mjs';

const [site, nativeBinary] = process.argv.slice(2);
if (!site || !nativeBinary) {
  console.error('usage: site_test.mjs SITE_DIR NATIVE_BINARY');
  process.exit(2);
}
const kFiles = ['beatflash.png', 'embed.html', 'index.html', 'index.js', 'index.wasm', 'manifest.webmanifest', 'preview.png', 'sw.js'];
// What one visit loads: the page, its icon, its manifest and its worker.
const kVisit = ['index.html', 'index.js', 'index.wasm', 'beatflash.png', 'manifest.webmanifest', 'sw.js'];
const kGoalPageBytes = 300 * 1024;

let passes = 0;
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) passes++;
  else failures++;
}
const read = (name) => readFileSync(join(site, name));
const metaContent = (html, attribute, name) => {
  const m = new RegExp(`<meta ${attribute}="${name}" content="([^"]*)">`).exec(html);
  return m ? m[1] : null;
};

const expected = kFiles.flatMap((f) => [f, f + '.br', f + '.gz']).sort();
const present = readdirSync(site).sort();
check(present.join(' ') === expected.join(' '), `the site holds its ${kFiles.length} files with their .br and .gz copies` +
  (present.join(' ') === expected.join(' ') ? '' : `: ${present.join(' ')}`));
const badCopies = kFiles.filter((f) => {
  try {
    return !brotliDecompressSync(read(f + '.br')).equals(read(f)) || !gunzipSync(read(f + '.gz')).equals(read(f));
  } catch {
    return true;
  }
});
check(badCopies.length === 0, `each .br and .gz copy unpacks to its file${badCopies.length ? ': not ' + badCopies.join(', ') : ''}`);
const weight = (suffix) => kVisit.reduce((sum, f) => sum + statSync(join(site, f + suffix)).size, 0);
const brotli = weight('.br');
console.log(`figures: a visit loads ${(brotli / 1024).toFixed(0)} KB with brotli (${(weight('.gz') / 1024).toFixed(0)} KB with gzip, ` +
  `${(weight('') / 1024).toFixed(0)} KB uncompressed); the goal is ${kGoalPageBytes / 1024} KB`);

const html = read('index.html').toString();
const description = metaContent(html, 'name', 'description');
check(description !== null && description.length > 40 && html.includes('<link rel="manifest" href="manifest.webmanifest">') &&
  html.includes('<link rel="icon" type="image/png" href="beatflash.png">'), `the page has a description, its icon and its manifest ("${description}")`);

let manifest = null;
try {
  manifest = JSON.parse(read('manifest.webmanifest'));
} catch (e) {
  check(false, `the manifest is JSON: ${e.message}`);
}
if (manifest) {
  const icons = Array.isArray(manifest.icons) ? manifest.icons : [];
  const iconProblems = icons.map((icon) => {
    if (!kFiles.includes(icon.src) || icon.type !== 'image/png') return `${icon.src}: not a PNG of the site`;
    const png = readPng(join(site, icon.src));
    return icon.sizes === `${png.width}x${png.height}` ? null : `${icon.src} is ${png.width}x${png.height}, not ${icon.sizes}`;
  }).filter((p) => p);
  check(manifest.name === 'beatflash' && manifest.start_url === './' && ['fullscreen', 'standalone'].includes(manifest.display) &&
    icons.length > 0 && iconProblems.length === 0,
  `the manifest names the show, starts at the page and has its icon (${icons.map((i) => i.src + ' ' + i.sizes).join(', ')})` +
    (iconProblems.length ? ': ' + iconProblems.join('; ') : ''));
}

// The preview against the native screenshot, each pixel four times over.
const image = metaContent(html, 'property', 'og:image');
const work = mkdtempSync(join(tmpdir(), 'beatflash-site-test-'));
try {
  const shot = join(work, 'title.png');
  const r = spawnSync(nativeBinary, ['--headless', '--quiet', '--clock', '12:00:00', '--until', '12.5', '--screenshot', `12=${shot}`]);
  if (r.status !== 0) throw new Error(`the native run failed: ${r.stderr}`);
  const native = readPng(shot);
  const preview = readPng(join(site, image.split('/').pop()));
  let differ = preview.width === native.width * 4 && preview.height === native.height * 4 ? 0 : -1;
  for (let y = 0; differ >= 0 && y < preview.height; y++) {
    for (let x = 0; x < preview.width; x++) {
      const p = (y * preview.width + x) * 4;
      const n = (Math.floor(y / 4) * native.width + Math.floor(x / 4)) * 4;
      if (preview.rgba[p] !== native.rgba[n] || preview.rgba[p + 1] !== native.rgba[n + 1] || preview.rgba[p + 2] !== native.rgba[n + 2]) differ++;
    }
  }
  check(differ === 0 && metaContent(html, 'property', 'og:image:width') === String(preview.width) &&
    metaContent(html, 'property', 'og:image:height') === String(preview.height),
  `the link preview ${image} is the show's title at 0:12, ${preview.width}x${preview.height}` +
    (differ === 0 ? '' : differ < 0 ? ', not four times the native size' : `: ${differ} pixels differ`));
} finally {
  rmSync(work, { recursive: true, force: true });
}

const worker = read('sw.js').toString();
const kept = JSON.parse(/const kFiles = (\[[^\]]*\]);/.exec(worker)[1]);
check(kept.includes('./') && kVisit.filter((f) => f !== 'sw.js').every((f) => kept.includes(f)) &&
  kept.every((f) => f === './' || kFiles.includes(f)) && !/@[A-Z]+@/.test(worker),
`the service worker keeps the page's files: ${kept.join(' ')}`);

console.log(`site: ${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
