// The page in a real browser (Debian's chromium, headless), against the
// native program:
//   node --experimental-websocket tests/web/page_test.mjs BUILD_WEB NATIVE_BINARY [PAGE_PNG]
// - the canvas at ?t=T&paused=1 equals the native --screenshot T, pixel for
//   pixel, for a few times and command lines;
// - held there, the seek keys (Right, Left, Page Down, Page Up) hold at
//   their new time with the native picture of that time, and Space plays
//   and pauses;
// - sound reaches the audio graph within 2 s of the click and is not silent;
//   the figures of a few seconds' play (show time against wall time, gaps
//   in the sound, processor use) are printed;
// - Esc ends the show through its exit and the page says so;
// - nothing is logged as an error on the way.
// PAGE_PNG, when given, gets a picture of the page at 0:50.
// Ports: the static server on 8110, the browser's DevTools on 8111
// (BEATFLASH_WEB_PORT moves both: PORT and PORT+1).
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Browser, sleep } from './cdp.mjs';
import { readPng } from './png.mjs';

const [buildWeb, nativeBinary, pagePng] = process.argv.slice(2);
if (!buildWeb || !nativeBinary) {
  console.error('usage: page_test.mjs BUILD_WEB NATIVE_BINARY [PAGE_PNG]');
  process.exit(2);
}
const kServerPort = Number(process.env.BEATFLASH_WEB_PORT || 8110);
const kDevToolsPort = kServerPort + 1;
const kClock = '12:00:00';
const kPlaySeconds = Number(process.env.BEATFLASH_WEB_PLAY_SECONDS || 5);  // more for a longer measurement
const base = `http://127.0.0.1:${kServerPort}/index.html`;

const cases = [
  { t: 50, words: [] },
  { t: 100, words: [], asMinutes: true },  // written t=1:40
  { t: 50, words: [], machine: '386' },
  { t: 0.1, words: ['-hidepart', 'vault'] },  // text mode, 720x400
  { t: 10, words: ['-hidepart', 'vault'] },   // the 480-line mode, 320x480
  { t: 20, words: ['-ei', 'ääniä'] },
];
const kSeekCase = cases[5];  // the seek keys start from its picture

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

async function startServer() {
  const server = spawn('python3', ['-m', 'http.server', String(kServerPort), '--bind', '127.0.0.1', '--directory', buildWeb],
    { stdio: 'ignore' });
  process.on('exit', () => server.kill());
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(base)).ok) return server;
    } catch { /* not up yet */ }
    await sleep(100);
  }
  server.kill();
  throw new Error('the static server did not start');
}

function nativeScreenshot(dir, t, words, machine = '486') {
  const file = join(dir, `native-${t}.png`);
  t = Number(t);
  const r = spawnSync(nativeBinary, ['--headless', '--quiet', '--clock', kClock, '--machine', machine,
    '--screenshot', `${t}=${file}`, '--until', String(t + 0.5), '--', ...words], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`native run for ${t} s failed: ${r.stderr}`);
  return readPng(file);
}

// Opens the page, clicks the cover, waits for the show to hold at t.
async function pageAt(browser, t, words, machine, asMinutes) {
  const q = new URLSearchParams({ t: asMinutes ? `${Math.floor(t / 60)}:${t % 60}` : String(t), paused: '1', clock: kClock });
  if (words.length) q.set('args', words.join(' '));
  if (machine) q.set('machine', machine);
  await browser.open(`${base}?${q}`);
  await browser.waitFor("window.beatflash && beatflash.state === 'cover'", 20000, 'the cover');
  await browser.click(480, 360);
  await browser.waitFor("beatflash.state === 'paused'", 60000, `the show paused at ${t} s`);
  return canvasPicture(browser);
}

async function canvasPicture(browser) {
  const shot = await browser.eval(`(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    const box = c.getBoundingClientRect();
    return { width: c.width, height: c.height, rgba: btoa(s), title: document.title,
             shownWidth: box.width, shownHeight: box.height, rendering: getComputedStyle(c).imageRendering };
  })()`);
  return { ...shot, rgba: Buffer.from(shot.rgba, 'base64') };
}

function comparePictures(native, page) {
  if (native.width !== page.width || native.height !== page.height) return `size ${page.width}x${page.height}, native ${native.width}x${native.height}`;
  let differ = 0;
  for (let i = 0; i < native.rgba.length; i += 4) {
    if (native.rgba[i] !== page.rgba[i] || native.rgba[i + 1] !== page.rgba[i + 1] || native.rgba[i + 2] !== page.rgba[i + 2]) differ++;
  }
  return differ === 0 ? null : `${differ} of ${native.width * native.height} pixels differ`;
}

// Processor seconds of the browser's processes so far.
function browserCpuSeconds(rootPid) {
  const tick = 100;
  let total = 0;
  const children = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(pid), { ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick });
    } catch { /* gone */ }
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = children.get(p)?.ppid ?? 0) if (p === rootPid) return true;
    return false;
  };
  for (const [pid, info] of children) if (inTree(pid)) total += info.cpu;
  return total;
}

// The page is these three files and nothing else, 2 MB at most together.
function checkWeight() {
  const files = readdirSync(buildWeb).filter((f) => /^index\.(html|js|wasm)$/.test(f)).sort();
  const bytes = files.reduce((sum, f) => sum + statSync(join(buildWeb, f)).size, 0);
  check(files.join(' ') === 'index.html index.js index.wasm' && bytes <= 2 * 1024 * 1024,
    `the page is ${files.join(', ')}: ${(bytes / 1024).toFixed(0)} KB`);
}

async function main() {
  checkWeight();
  const work = mkdtempSync(join(tmpdir(), 'beatflash-page-test-'));
  const server = await startServer();
  const browser = await Browser.launch({ port: kDevToolsPort, width: 1024, height: 768 });
  await browser.setViewport(960, 720);
  const errors = [];
  const takeErrors = (where) => {
    for (const m of browser.console) if (m.type === 'error' || m.type === 'exception') errors.push(`${where}: ${m.text}`);
    browser.console = [];
  };
  try {
    for (const c of cases) {
      const what = `t=${c.asMinutes ? `${Math.floor(c.t / 60)}:${c.t % 60}` : c.t}${c.words.length ? ' args=' + c.words.join(' ') : ''}${c.machine ? ' machine=' + c.machine : ''}`;
      const native = nativeScreenshot(work, c.t, c.words, c.machine);
      const page = await pageAt(browser, c.t, c.words, c.machine, c.asMinutes);
      const diff = comparePictures(native, page);
      check(diff === null, `canvas at ${what} equals the native screenshot${diff ? ': ' + diff : ''} (${page.width}x${page.height}, "${page.title}")`);
      // "12/18 Plaid · 1:02 / 1:57 · beatflash": the time as a word of its own, the program's name last.
      const shownAs = `${Math.floor(c.t / 60)}:${String(Math.floor(c.t % 60)).padStart(2, '0')}`;
      check(` ${page.title} `.includes(` ${shownAs} `) && page.title.endsWith(' beatflash'),
        `the title "${page.title}" shows the time ${shownAs} and names the program`);
      check(page.shownWidth === 960 && page.shownHeight === 720 && page.rendering === 'pixelated',
        `the picture fills the 960x720 page at 4:3 with sharp pixels (${page.shownWidth}x${page.shownHeight}, ${page.rendering})`);
      if (c.t === 100 && pagePng) writeFileSync(pagePng, await browser.screenshot());
      takeErrors(what);
    }

    // Seeking while paused, from the picture at 0:20 with the args above.
    // [key, code, presses, seconds it moves by (null: to a part start)]
    const keys = [['ArrowRight', 39, 1, 10], ['ArrowLeft', 37, 1, -10], ['ArrowRight', 39, 2, 20], ['ArrowLeft', 37, 2, -20],
      ['PageDown', 34, 1, null], ['PageUp', 33, 1, null], ['PageUp', 33, 1, null]];
    for (const [key, keyCode, presses, moves] of keys) {
      const before = await browser.eval('[beatflash.seekTarget, document.title]');
      for (let i = 0; i < presses; i++) await browser.key(key, key, keyCode);
      const target = await browser.waitFor(
        `beatflash.state === 'paused' && beatflash.seekTarget !== ${before[0]} && beatflash.seekTarget`, 30000, `${key} to hold`);
      const page = await canvasPicture(browser);
      const diff = comparePictures(nativeScreenshot(work, target, kSeekCase.words), page);
      // The show holds one frame past the time it was asked for, each time.
      const frames = presses / 70;
      const stepOk = moves === null || (target - before[0] >= moves && target - before[0] <= moves + frames);
      check(diff === null && stepOk, `${key} x${presses} from "${before[1]}" holds at ${target.toFixed(3)} s ("${page.title}") ` +
        `with the native picture${diff ? ': ' + diff : ''}${stepOk ? '' : `; moved ${(target - before[0]).toFixed(3)} s, not ${moves}`}`);
    }
    await browser.key('Space', ' ', 32);
    await browser.waitFor("beatflash.state === 'playing'", 5000, 'Space to play');
    await browser.key('Space', ' ', 32);
    await browser.waitFor("beatflash.state === 'paused'", 5000, 'Space to pause');
    check(true, 'Space plays and pauses');
    takeErrors('seek keys');

    // Sound from the click on, and a few seconds of play.
    await browser.open(`${base}?clock=${kClock}`);
    await browser.waitFor("window.beatflash && beatflash.state === 'cover'", 20000, 'the cover');
    await browser.click(480, 360);
    const clickedAt = Date.now();
    let firstSound = null;
    let level = 0;
    while (Date.now() - clickedAt < 2000 && !(firstSound !== null && level > 0)) {
      const s = await browser.eval('({ first: beatflash.firstSoundMs, level: beatflash.soundLevel() })');
      firstSound = s.first;
      level = Math.max(level, s.level);
      await sleep(50);
    }
    check(firstSound !== null && firstSound <= 2000 && level > 0,
      `sound reaches the audio graph within 2 s of the click (${firstSound === null ? 'none' : Math.round(firstSound) + ' ms'}, level ${level.toFixed(4)})`);
    const startShow = await browser.eval('beatflash.showSeconds');
    const startWall = Date.now();
    const startCpu = browserCpuSeconds(browser.child.pid);
    const startUnderruns = await browser.eval('beatflash.soundReport.underruns');
    await sleep(kPlaySeconds * 1000);
    const endShow = await browser.eval('beatflash.showSeconds');
    const wall = (Date.now() - startWall) / 1000;
    const cpu = browserCpuSeconds(browser.child.pid) - startCpu;
    const underruns = (await browser.eval('beatflash.soundReport.underruns')) - startUnderruns;
    console.log(`figures: ${(endShow - startShow).toFixed(2)} s of show in ${wall.toFixed(2)} s of wall time; ` +
      `${underruns} gaps in the sound; the browser used ${(cpu / wall).toFixed(2)} cores`);
    check(endShow > startShow, 'the show plays on after the click');

    // Esc ends the show through its own exit.
    await browser.key('Escape', 'Escape', 27);
    await browser.waitFor("beatflash.state === 'ended'", 10000, 'the end of the show');
    const ended = await browser.eval("[document.getElementById('ended').hidden, document.getElementById('ended-text').textContent, beatflash.exitCode]");
    check(!ended[0] && ended[1] === 'the show has ended' && ended[2] === 0, `Esc shows "${ended[1]}" (exit code ${ended[2]})`);
    await browser.eval("document.getElementById('again').click()");
    await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 0.5", 10000, 'the show again');
    const again = await browser.eval("[document.getElementById('ended').hidden, beatflash.showSeconds]");
    check(again[0] && again[1] < 5, `"watch again" starts the show from the beginning (${again[1].toFixed(2)} s)`);
    takeErrors('play');
    // Served from an origin that is not secure, the page has no audio
    // worklet and plays through a script processor instead.
    await browser.open(`http://insecure.test:${kServerPort}/index.html?clock=${kClock}`);
    await browser.waitFor("window.beatflash && beatflash.state === 'cover'", 20000, 'the cover');
    await browser.click(480, 360);
    const fallback = await browser.waitFor(
      "beatflash.firstSoundMs !== null && beatflash.soundLevel() > 0 && [beatflash.firstSoundMs, !!beatflash.scriptNode, isSecureContext]",
      5000, 'sound without a worklet');
    check(fallback[1] && !fallback[2], `without a worklet (not a secure origin) the sound comes through a script processor, ${Math.round(fallback[0])} ms after the click`);
    takeErrors('insecure origin');

    // A setting that makes no sense is named on the cover, in the words the
    // program refuses its options with.
    const showTime = 'a show time from 0 to 60:00 in seconds or minutes:seconds, e.g. 30 or 1:15';
    for (const [query, says] of [['machine=286', "unknown machine '286': use 386, 486 or pentium"],
      ['t=-5', `t: use ${showTime}, not '-5'`], ['t=60:01', `t: use ${showTime}, not '60:01'`],
      ['t=99999999999999999999', `t: use ${showTime}, not '99999999999999999999'`],
      ['clock=25:00:00', "clock: use a time of day HH:MM:SS from 00:00:00 to 23:59:59, not '25:00:00'"],
      ['t=5&t=6', 't is given more than once'],
      ['args=-ei%00x', 'args: the DOS command line cannot hold a NUL character (%00)']]) {
      await browser.open(`${base}?${query}`);
      const refusal = await browser.waitFor(
        "window.beatflash && document.getElementById('cover-text').textContent.startsWith('cannot') && document.getElementById('cover-text').textContent", 20000, 'the refusal');
      check(refusal === 'cannot start: ' + says, `${query} is refused: "${refusal}"`);
    }
    takeErrors('refusal');

    // The show's own end, reached playing.
    await browser.open(`${base}?t=115&clock=${kClock}`);
    await browser.waitFor("window.beatflash && beatflash.state === 'cover'", 20000, 'the cover');
    await browser.click(480, 360);
    await browser.waitFor("beatflash.state === 'ended'", 30000, 'the end of the show');
    const end = await browser.eval("[document.getElementById('ended-text').textContent, beatflash.exitCode, beatflash.showSeconds]");
    check(end[0] === 'the show has ended' && end[1] === 0, `the show ends by itself at ${end[2].toFixed(1)} s: "${end[0]}" (exit code ${end[1]})`);
    takeErrors('end');
    check(errors.length === 0, `no errors in the console${errors.length ? ':\n  ' + errors.join('\n  ') : ''}`);
  } finally {
    await browser.close();
    server.kill();
    rmSync(work, { recursive: true, force: true });
  }
  if (failures) {
    console.log(`${failures} check(s) failed`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
