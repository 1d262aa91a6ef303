// The page in a real browser, served from the site folder alone, against
// the native program:
//   node tests/web/page_test.mjs SITE_DIR NATIVE_BINARY ENGINE SOUND [PAGE_PNG]
// ENGINE is chromium or firefox; SOUND is "device" when the browser has a
// sound device (tests/web/run.sh gives it a null sink) or "none".
// - the canvas at ?t=T&paused=1 equals the native --screenshot T, pixel for
//   pixel, for a few times and command lines;
// - held there, the seek keys hold at their new time with the native
//   picture of that time, and Space plays and pauses;
// - from the click the show keeps time; with a device its sound reaches
//   the audio graph within 2 s, without one the page says "no sound" in
//   its corner and its title; the figures of a few seconds' play are
//   printed (click to first sound, show time against wall time, gaps in
//   the sound, processor use);
// - with a device that comes up late, the show starts without it and
//   takes its sound up when it comes;
// - Tab shows the inside view beside the show and the page's button hides
//   it again;
// - the looks: sharp (the default) is painted at the size shown, pixel for
//   pixel, with every picture pixel on an even area of it (without a GPU;
//   with one a whole-number enlargement the browser smooths); pixel shows
//   the picture itself in blocks, crt the mask's stripes whether WebGL
//   draws it or the window's painter does; L and
//   the look control cycle them with their line, and look= a name that is
//   not a look is refused;
// - full screen says how Esc behaves where the keyboard cannot be locked;
// - Esc ends the show through its exit, Space on "watch again" starts it
//   again, Numpad Enter starts the cover;
// - with a device, also: the controls as a person uses them, with the
//   pointer and, in Chromium, on a phone's touch screen
//   (tests/web/controls_steps.mjs); a page from an origin that is not secure plays
//   through a script processor; bad settings are named on the cover; the
//   show ends by itself; embed.html plays; a second visit plays with the
//   server stopped (the service worker);
// - nothing is logged as an error on the way.
// PAGE_PNG, when given, gets a picture of the page at 1:40, and
// web-phone.png beside it one of the page on a phone, paused with its bar.
// Ports: BEATFLASH_WEB_PORT (default 9250) for the static server, the next
// one for the browser's remote protocol.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { Browser, IsBrowserHang, kBrowserStoppedAnswering, kInsecureHost, sleep } from './browser.mjs';
import { controlSteps } from './controls_steps.mjs';
import { processesUnder } from './processes.mjs';
import { readPng } from './png.mjs';
import { serveFolder } from './static_server.mjs';

const [site, nativeBinary, engine, sound, pagePng] = process.argv.slice(2);
if (!site || !nativeBinary || !['chromium', 'firefox'].includes(engine) || !['device', 'none'].includes(sound)) {
  console.error('usage: page_test.mjs SITE_DIR NATIVE_BINARY chromium|firefox device|none [PAGE_PNG]');
  process.exit(2);
}
const withDevice = sound === 'device';
const kServerPort = Number(process.env.BEATFLASH_WEB_PORT || 9250);
const kBrowserPort = kServerPort + 1;
const kClock = '12:00:00';
const kPlaySeconds = Number(process.env.BEATFLASH_WEB_PLAY_SECONDS || 4);  // more for a longer measurement
const origin = `http://127.0.0.1:${kServerPort}`;
const base = `${origin}/index.html`;
const kCover = "window.beatflash && beatflash.state === 'cover'";

const cases = [
  { t: 50, words: [] },
  { t: 100, words: [], asMinutes: true },  // written t=1:40
  { t: 50, words: [], machine: '386' },
  { t: 0.1, words: ['-hidepart', 'vault'] },  // text mode, 720x400
  { t: 10, words: ['-hidepart', 'vault'] },   // the 480-line mode, 320x480
  { t: 20, words: ['-ei', 'ääniä'] },
];
const kSeekCase = cases[5];  // the seek keys start from its picture

let passes = 0;
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${engine}, sound ${sound}: ${what}`);
  if (ok) passes++;
  else failures++;
}

function nativeScreenshot(dir, t, words, machine = '486') {
  const file = join(dir, `native-${t}.png`);
  t = Number(t);
  const r = spawnSync(nativeBinary, ['--headless', '--quiet', '--clock', kClock, '--machine', machine,
    '--screenshot', `${t}=${file}`, '--until', String(t + 0.5), '--', ...words], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`native run for ${t} s failed: ${r.stderr}`);
  return readPng(file);
}

async function openCover(browser, url) {
  await browser.open(url);
  await browser.waitFor(kCover, 20000, 'the cover');
}

// The show playing from its start, as the first step leaves it.
async function playingPage(browser) {
  await openCover(browser, `${base}?clock=${kClock}`);
  await browser.click(480, 360);
  await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 0.5", 10000, 'the show playing');
}

// Opens the page, clicks the cover, waits for the show to hold at t.
async function pageAt(browser, t, words, machine, asMinutes) {
  const q = new URLSearchParams({ t: asMinutes ? `${Math.floor(t / 60)}:${t % 60}` : String(t), paused: '1', clock: kClock });
  if (words.length) q.set('args', words.join(' '));
  if (machine) q.set('machine', machine);
  await openCover(browser, `${base}?${q}`);
  await browser.click(480, 360);
  await browser.waitFor("beatflash.state === 'paused'", 60000, `the show paused at ${t} s`);
  return canvasPicture(browser);
}

async function canvasPicture(browser) {
  const shot = await browser.eval(`(() => {
    beatflash.putRaw();  // (#screen is kept up to date only when read, where the look is painted)
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    const shown = [...document.querySelectorAll('#stage canvas')].find((e) => !e.hidden && e.id !== 'inside');
    const box = shown.getBoundingClientRect();
    // The painted sharp look: each of its pixels that lies wholly on one
    // picture pixel is that pixel's colour (the others blend the two it
    // spans). [checked, differing]
    let painted = null;
    if (shown.id === 'sharp' && pageLook.name === 'sharp') {
      const p = shown.getContext('2d').getImageData(0, 0, shown.width, shown.height).data;
      // The picture pixel an output pixel lies wholly on, or -1.
      const on = (out, n, m) => {
        const x = Math.floor(out * n / m);
        return (out + 1) * n <= (x + 1) * m ? x : -1;
      };
      painted = [0, 0];
      for (let oy = 0; oy < shown.height; oy++) {
        const y = on(oy, c.height, shown.height);
        if (y < 0) continue;
        for (let ox = 0; ox < shown.width; ox++) {
          const x = on(ox, c.width, shown.width);
          if (x < 0) continue;
          const i = 4 * (y * c.width + x), o = 4 * (oy * shown.width + ox);
          painted[0]++;
          if (d[i] !== p[o] || d[i + 1] !== p[o + 1] || d[i + 2] !== p[o + 2]) painted[1]++;
        }
      }
    }
    return { width: c.width, height: c.height, rgba: btoa(s), title: document.title, shown: shown.id, painted,
             noGpu: pageLook.noGpu,
             shownBacking: [shown.width, shown.height], shownWidth: box.width, shownHeight: box.height,
             rendering: getComputedStyle(shown).imageRendering };
  })()`);
  return { ...shot, rgba: Buffer.from(shot.rgba, 'base64') };
}

// How much stronger red, green and blue each are in their own column of
// three (the mask's stripes, one pixel wide at this size) than in the next
// column, summed over the canvas shown.
async function maskStripes(browser) {
  return browser.eval(`(() => {
    const shown = [...document.querySelectorAll('#stage canvas')].find((e) => !e.hidden && e.id !== 'inside');
    const copy = document.createElement('canvas');
    copy.width = shown.width;
    copy.height = shown.height;
    const context = copy.getContext('2d');
    context.drawImage(shown, 0, 0);
    const d = context.getImageData(0, 0, copy.width, copy.height).data;
    const sums = [[0, 0, 0], [0, 0, 0], [0, 0, 0]];  // [column % 3][channel]
    for (let i = 0; i < d.length; i += 4) {
      const column = (i / 4) % copy.width % 3;
      for (let c = 0; c < 3; ++c) sums[column][c] += d[i + c];
    }
    return [0, 1, 2].map((c) => sums[c][c] / Math.max(1, sums[(c + 1) % 3][c]));
  })()`);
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
  let total = 0;
  for (const info of processesUnder(rootPid).values()) total += info.cpu;
  return total;
}

// What the browser's processes do while it does not answer: each one's
// share of a core over a second, busiest first.
async function browserActivity(rootPid) {
  const before = processesUnder(rootPid);
  await sleep(1000);
  return [...processesUnder(rootPid)].map(([pid, p]) => [p.name, pid, p.cpu - (before.get(pid)?.cpu ?? p.cpu)])
    .sort((a, b) => b[2] - a[2]).map(([name, pid, share]) => `${name} ${pid}: ${share.toFixed(2)}`).join(', ');
}

async function checkPictures(browser, work) {
  for (const c of withDevice ? cases : cases.slice(0, 1)) {
    const what = `t=${c.asMinutes ? `${Math.floor(c.t / 60)}:${c.t % 60}` : c.t}${c.words.length ? ' args=' + c.words.join(' ') : ''}${c.machine ? ' machine=' + c.machine : ''}`;
    const native = nativeScreenshot(work, c.t, c.words, c.machine);
    const page = await pageAt(browser, c.t, c.words, c.machine, c.asMinutes);
    const diff = comparePictures(native, page);
    check(diff === null, `canvas at ${what} equals the native screenshot${diff ? ': ' + diff : ''} (${page.width}x${page.height}, "${page.title}")`);
    const shownAs = `${Math.floor(c.t / 60)}:${String(Math.floor(c.t % 60)).padStart(2, '0')} / `;
    check(/^\d+\/\d+ \S.* · /.test(page.title) && page.title.includes(' · ' + shownAs) && / · paused( · no sound)? · beatflash$/.test(page.title),
      `the title "${page.title}" names the part, the time ${shownAs.slice(0, -3)}, the pause and the program (and no sound while a late device starts)`);
    // sharp: without a GPU painted at the size shown, which the browser
    // shows pixel for pixel; with one the largest whole-number enlargement
    // that fits, smoothed by the browser.
    const [bw, bh] = page.shownBacking;
    const backing = page.noGpu ? bw === 960 && bh === 720 && page.painted[0] > 0 && page.painted[1] === 0
      : bw === page.width * Math.max(1, Math.floor(960 / page.width)) && bh === page.height * Math.max(1, Math.floor(720 / page.height));
    check(page.shown === 'sharp' && page.shownWidth === 960 && page.shownHeight === 720 && backing,
      `the picture fills the 960x720 page at 4:3, sharp (${page.shown} ${bw}x${bh} shown ${page.shownWidth}x${page.shownHeight}` +
      `${page.noGpu ? `, painted: ${page.painted[1]} of the ${page.painted[0]} pixels lying wholly on one picture pixel differ from it` : ''})`);
    if (c.t === 100 && pagePng) writeFileSync(pagePng, await browser.screenshot());
    if (!withDevice) {
      const title = await browser.waitFor(
        "(beatflash.sound.running ? !document.title.includes('no sound') : document.title.includes(' · no sound · ')) && document.title",
        3000, 'the title of the held picture to say whether there is sound');
      check(typeof title === 'string' && title.length > 0, `held paused, the title says whether there is sound: "${title}"`);
    }
  }
}

// Seeking while paused, from the picture at 0:20 with the args above.
async function checkSeekKeys(browser, work, fresh) {
  if (!withDevice || fresh) await pageAt(browser, kSeekCase.t, kSeekCase.words);  // (the pictures ended elsewhere)
  // [key, presses, seconds it moves by (null: to a part start)]
  const keys = [['ArrowRight', 1, 10], ['ArrowLeft', 1, -10], ['ArrowRight', 2, 20], ['ArrowLeft', 2, -20],
    ['PageDown', 1, null], ['PageUp', 1, null], ['PageUp', 1, null]];
  for (const [key, presses, moves] of withDevice ? keys : keys.slice(0, 2)) {
    const before = await browser.eval('[beatflash.seekTarget, document.title]');
    for (let i = 0; i < presses; i++) await browser.key(key);
    // Every press has landed: with two presses the first one's landing is not the end.
    const landed = moves === null ? `beatflash.seekTarget !== ${before[0]}`
      : `Math.abs(beatflash.seekTarget - ${before[0]}) >= ${Math.abs(moves) - 1}`;
    const target = await browser.waitFor(
      `beatflash.state === 'paused' && ${landed} && beatflash.seekTarget`, 30000, `${key} to hold`);
    const page = await canvasPicture(browser);
    const diff = comparePictures(nativeScreenshot(work, target, kSeekCase.words), page);
    // The show holds one frame past the time it was asked for, each time.
    const frames = presses / 70;
    const stepOk = moves === null || (target - before[0] >= moves && target - before[0] <= moves + frames);
    check(diff === null && stepOk, `${key} x${presses} from "${before[1]}" holds at ${target.toFixed(3)} s ("${page.title}") ` +
      `with the native picture${diff ? ': ' + diff : ''}${stepOk ? '' : `; moved ${(target - before[0]).toFixed(3)} s, not ${moves}`}`);
  }
  await browser.key('Space');
  await browser.waitFor("beatflash.state === 'playing'", 5000, 'Space to play');
  await browser.key('Space');
  const paused = await browser.waitFor("beatflash.state === 'paused'", 5000, 'Space to pause');
  check(paused === true, 'Space plays and pauses');
}

// What the page says of its sound, and the figures of its start.
const kSoundState = `({ running: beatflash.sound.running, status: document.getElementById('status').textContent,
  title: document.title, show: beatflash.showSeconds, first: beatflash.sound.firstSoundMs, picture: beatflash.firstPictureMs,
  level: beatflash.sound.level(), underruns: beatflash.sound.report.underruns,
  timings: Object.fromEntries(Object.entries(beatflash.sound.timings).map((e) => [e[0], Math.round(e[1] - beatflash.sound.startedAt)])) })`;

// From the click on: the show's time, the sound, a few seconds of play.
async function checkPlay(browser) {
  await openCover(browser, `${base}?clock=${kClock}`);
  await browser.click(480, 360);
  const clickedAt = Date.now();
  let s = await browser.eval(kSoundState);
  let level = 0;
  let showRuns = s.show > 0 ? { show: s.show, ms: Date.now() - clickedAt } : null;
  // Firefox starts its audio output 1.1-2.3 s after the click (Chromium in
  // about 0.5 s); the page plays on meanwhile and takes the sound up.
  const soundDeadline = engine === 'firefox' ? 4000 : 2000;
  while (Date.now() - clickedAt < soundDeadline && !(s.show > 0 && (!withDevice || (s.first !== null && level > 0)))) {
    await sleep(50);
    s = await browser.eval(kSoundState);
    level = Math.max(level, s.level);
    if (s.show > 0 && showRuns === null) showRuns = { show: s.show, ms: Date.now() - clickedAt };
  }
  check(showRuns !== null && showRuns.ms <= 2000,
    `show time runs within 2 s of the click (${showRuns ? `${showRuns.show.toFixed(2)} s after ${showRuns.ms} ms` : 'it did not'})`);
  if (withDevice) {
    check(s.first !== null && s.first <= soundDeadline && level > 0,
      `sound reaches the audio graph within ${soundDeadline / 1000} s of the click (${s.first === null ? 'none' : Math.round(s.first) + ' ms'}, level ${level.toFixed(4)})`);
  }
  // Past the sound's deadline the page says whether it plays (the corner
  // and the title follow the sound within a frame).
  await sleep(Math.max(0, clickedAt + 1100 - Date.now()));
  s = await browser.waitFor(`(() => {
    const s = ${kSoundState};
    const says = s.status.includes('no sound') + s.title.includes(' · no sound · ');
    return (s.running ? says === 0 : says === 2) && s;
  })()`, 2000, 'the corner and the title to say whether there is sound');
  check(Boolean(s && s.title), `the sound ${s.running ? 'plays' : 'does not start'} and the page says "${s.status}" in its corner, "${s.title}" in its title`);
  // Firefox opens no output without a device; the show goes on without it.
  if (engine === 'firefox') check(s.running === withDevice, `the sound ${withDevice ? 'runs' : 'does not start'} in Firefox with sound ${sound}`);
  const startCpu = browserCpuSeconds(browser.pid);
  const startWall = Date.now();
  const startShow = s.show;
  const startUnderruns = s.underruns;
  await sleep(kPlaySeconds * 1000);
  const end = await browser.eval(kSoundState);
  const wall = (Date.now() - startWall) / 1000;
  const cpu = browserCpuSeconds(browser.pid) - startCpu;
  const played = end.show - startShow;
  console.log(`figures (${engine}, sound ${sound}): from the click, ms: ${JSON.stringify(end.timings)}, first sound ` +
    `${end.first === null ? 'none' : Math.round(end.first)}, first picture ${end.picture === null ? "none" : Math.round(end.picture)}; ${played.toFixed(2)} s of show in ${wall.toFixed(2)} s of wall time; ` +
    `${end.underruns - startUnderruns} gaps in the sound; the browser used ${(cpu / wall).toFixed(2)} cores`);
  check(played > 0.8 * wall && played < 1.1 * wall, `the show keeps time: ${played.toFixed(2)} s of show in ${wall.toFixed(2)} s`);
}

// A device that comes up late: the show starts without it, says so, and
// takes the sound up when it comes, keeping its time.
async function checkLateSound(browser) {
  await openCover(browser, `${base}?clock=${kClock}`);
  await browser.eval(`(async () => {
    const context = beatflash.sound.context;
    await context.suspend();
    window.lateResume = context.resume.bind(context);
    context.resume = () => new Promise(() => {});  // held until the test lets it go
    return true;
  })()`);
  await browser.click(480, 360);
  const without = await browser.waitFor("document.getElementById('status').textContent === 'no sound' && document.title.includes(' · no sound · ') && beatflash.showSeconds",
    3000, 'the page to say "no sound"');
  const held = await browser.eval('[beatflash.sound.firstSoundMs, beatflash.showSeconds, Date.now()]');
  await browser.eval('lateResume().then(() => true)');
  await browser.waitFor(`beatflash.sound.firstSoundMs !== null && beatflash.sound.level() > 0 &&
    document.getElementById('status').textContent === '' && !document.title.includes('no sound') && [beatflash.showSeconds, Date.now()]`,
  5000, 'the late sound to be taken up');
  await sleep(1000);
  const later = await browser.eval('[beatflash.showSeconds, Date.now()]');
  const rate = (later[0] - held[1]) / ((later[1] - held[2]) / 1000);
  check(held[0] === null && without > 0 && rate > 0.7 && rate < 1.3,
    `a late device: the show plays without it (${without.toFixed(2)} s, "no sound"), then with its sound, keeping time (${rate.toFixed(2)} s of show a second)`);
}

// Full screen and out of it again with F: where Esc cannot be locked
// (a browser without navigator.keyboard, here Chromium with it hidden)
// the page says how Esc behaves. Headless Firefox refuses full screen.
async function checkFullScreen(browser, work, fresh) {
  if (engine === 'firefox') {
    console.log('note: headless Firefox refuses full screen; the Esc line is checked in Chromium without its keyboard lock');
    return;
  }
  if (fresh) await playingPage(browser);
  for (const locks of [true, false]) {
    if (!locks) await browser.eval("Object.defineProperty(navigator, 'keyboard', { value: undefined, configurable: true }) && true");
    await browser.key('KeyF');
    await browser.waitFor("document.fullscreenElement !== null && document.getElementById('line').textContent === 'full screen'",
      5000, 'full screen, said on the line');
    await sleep(300);
    const notice = await browser.eval("[document.getElementById('notice').hidden, document.getElementById('notice').textContent]");
    check(locks ? notice[0] : !notice[0] && notice[1] === 'Esc leaves full screen; Esc again ends',
      `full screen ${locks ? 'with the keyboard locked says nothing' : `without a keyboard lock says "${notice[1]}"`}`);
    await browser.key('KeyF');
    await browser.waitFor("document.fullscreenElement === null && document.getElementById('line').textContent === 'window'",
      5000, 'the end of full screen, said on the line');
  }
}

// Esc ends the show; Space on the focused "watch again" starts it again.
async function checkEndAndAgain(browser, work, fresh) {
  if (fresh) await playingPage(browser);
  await browser.key('Escape');
  await browser.waitFor("beatflash.state === 'ended'", 10000, 'the end of the show');
  const ended = await browser.eval("[document.getElementById('ended').hidden, document.getElementById('ended-text').textContent, beatflash.exitCode, document.activeElement.id]");
  check(!ended[0] && ended[1] === 'the show has ended' && ended[2] === 0 && ended[3] === 'again',
    `Esc shows "${ended[1]}" (exit code ${ended[2]}) with "watch again" focused`);
  await browser.key('Space');
  await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 0.5", 10000, 'the show again');
  const again = await browser.eval("[document.getElementById('ended').hidden, beatflash.showSeconds]");
  check(again[0] && again[1] < 5, `Space on "watch again" starts the show from the beginning (${again[1].toFixed(2)} s)`);
  await openCover(browser, `${base}?clock=${kClock}`);
  await browser.key('NumpadEnter');
  const started = await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 0", 10000, 'Numpad Enter to start');
  check(started === true, 'Numpad Enter starts the show from the cover');
}

// Served from an origin that is not secure, the page has no audio
// worklet and plays through a script processor instead.
async function checkInsecureOrigin(browser) {
  await openCover(browser, `http://${kInsecureHost}:${kServerPort}/index.html?clock=${kClock}`);
  await browser.click(480, 360);
  const fallback = await browser.waitFor(
    'beatflash.sound.firstSoundMs !== null && beatflash.sound.level() > 0 && [beatflash.sound.firstSoundMs, !!beatflash.sound.scriptNode, isSecureContext]',
    5000, 'sound without a worklet');
  check(fallback[1] && !fallback[2], `without a worklet (not a secure origin) the sound comes through a script processor, ${Math.round(fallback[0])} ms after the click`);
}

async function checkRefusals(browser) {
  // A setting that makes no sense is named on the cover, in the words the
  // program refuses its options with.
  const showTime = 'a show time from 0 to 60:00 in seconds or minutes:seconds, e.g. 30 or 1:15';
  for (const [query, says] of [['machine=286', "unknown machine '286': use 386, 486 or pentium"],
    ['t=-5', `t: use ${showTime}, not '-5'`], ['t=60:01', `t: use ${showTime}, not '60:01'`],
    ['t=99999999999999999999', `t: use ${showTime}, not '99999999999999999999'`],
    ['clock=25:00:00', "clock: use a time of day HH:MM:SS from 00:00:00 to 23:59:59, not '25:00:00'"],
    ['t=5&t=6', 't is given more than once'],
    ['args=-ei%00x', 'args: the DOS command line cannot hold a NUL character (%00)'],
    ['look=soft', "look: use pixel, sharp or crt, not 'soft'"]]) {
    await browser.open(`${base}?${query}`);
    const refusal = await browser.waitFor(
      "window.beatflash && document.getElementById('cover-text').textContent.startsWith('cannot') && document.getElementById('cover-text').textContent", 20000, 'the refusal');
    check(refusal === 'cannot start: ' + says, `${query} is refused: "${refusal}"`);
  }
}

// The show's own end, reached playing.
async function checkOwnEnd(browser) {
  await openCover(browser, `${base}?t=115&clock=${kClock}`);
  await browser.click(480, 360);
  await browser.waitFor("beatflash.state === 'ended'", 30000, 'the end of the show');
  const end = await browser.eval("[document.getElementById('ended-text').textContent, beatflash.exitCode, beatflash.showSeconds]");
  check(end[0] === 'the show has ended' && end[1] === 0, `the show ends by itself at ${end[2].toFixed(1)} s: "${end[0]}" (exit code ${end[1]})`);
}

// embed.html: the show and its keys, without the page's description.
async function checkEmbed(browser) {
  await openCover(browser, `${origin}/embed.html?t=50&paused=1&clock=${kClock}`);
  const about = await browser.eval("getComputedStyle(document.querySelector('#cover .about')).display");
  await browser.click(480, 360);
  await browser.waitFor("beatflash.state === 'paused'", 60000, 'the embedded show paused at 50 s');
  check(about === 'none', `embed.html shows no description (display ${about}) and holds at "${await browser.eval('document.title')}"`);
}

// A second visit with the server stopped plays from the service worker.
async function checkOffline(browser, server) {
  await openCover(browser, `${base}?clock=${kClock}`);
  // getRegistration answers at once; `ready` would wait for ever if the
  // page had not registered its worker.
  await browser.waitFor("navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active && r.active.state === 'activated'))",
    20000, 'the service worker');
  await server.stop();
  let down = false;
  try { await fetch(base); } catch { down = true; }
  await openCover(browser, `${base}?clock=${kClock}`);
  await browser.click(480, 360);
  await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 0.5", 10000, 'the show offline');
  const controlled = await browser.eval('navigator.serviceWorker.controller !== null');
  check(down && controlled, 'with the server stopped a second visit plays from the service worker');
}

// The looks: chosen in the address, cycled by L and by the bar's control.
async function checkLooks(browser, work) {
  await openCover(browser, `${base}?t=50&paused=1&clock=${kClock}&look=pixel`);
  await browser.click(480, 360);
  await browser.waitFor("beatflash.state === 'paused'", 60000, 'the show paused at 50 s');
  let look = await canvasPicture(browser);
  check(look.shown === 'screen' && look.rendering === 'pixelated' && look.shownWidth === 960,
    `look=pixel shows the picture itself in blocks (${look.shown}, ${look.rendering})`);
  const seen = [], stripes = {};
  let line = '';
  for (const press of ['key', 'control', 'key']) {
    if (press === 'key') await browser.key('KeyL');
    else await browser.eval("document.getElementById('look').click()");
    // The show takes the press at its next look at its input, and then says the look.
    line = await browser.waitFor(`(() => { const t = document.getElementById('line').textContent;
      return t.startsWith('look: ') && t !== ${JSON.stringify(line)} && t; })()`, 5000, `the line after the ${press}`);
    look = await canvasPicture(browser);
    const said = await browser.eval("[document.getElementById('line').textContent, document.getElementById('look').textContent]");
    seen.push(`${look.shown} "${said[0]}" [${said[1]}]`);
    stripes[said[1]] = await maskStripes(browser);
  }
  // The mask: each colour is strongest in its own stripe in crt (the
  // WebGL canvas or the 2D one), and in no stripe in sharp.
  const strongest = (name) => Math.min(...stripes[name]);
  check(strongest('crt') > 1.3 && strongest('sharp') < 1.1,
    `crt shows the mask's stripes (each colour ${strongest('crt').toFixed(2)}x its next stripe's; sharp ${strongest('sharp').toFixed(2)}x)`);
  // crt has a canvas of its own with WebGL on a GPU; with a software one
  // (as in headless chromium) the window's painter paints it on #sharp.
  const crtCanvas = (await browser.eval('pageLook.noGpu')) ? 'sharp' : 'crt';
  check(seen.join(', ') === `sharp "look: sharp" [sharp], ${crtCanvas} "look: crt" [crt], screen "look: pixel" [pixel]`,
    `L and the look control cycle the looks with their line: ${seen.join(', ')}`);
  check(comparePictures(nativeScreenshot(work, 50, []), look) === null, 'the looks change nothing of the picture itself');
}

// Tab shows the inside view beside the show, each in half of the largest
// 8:3 area; the page's button takes it away again, through the same control.
async function checkInsideView(browser) {
  await openCover(browser, `${base}?clock=${kClock}`);
  await browser.click(480, 360);
  await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 0.5", 10000, 'the show playing');
  const pictures = `(() => {
    const box = (c) => c.getBoundingClientRect();
    // The show's canvas is the one its look draws on (#screen, #sharp or #crt).
    const s = [...document.querySelectorAll('#stage canvas')].find((e) => !e.hidden && e.id !== 'inside');
    const v = document.getElementById('inside');
    const d = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { shown: !v.hidden, width: v.width, height: v.height, colours: colours.size,
             show: [box(s).left, box(s).width, box(s).height], view: [box(v).left, box(v).width, box(v).height],
             state: beatflash.state };
  })()`;
  await browser.key('Tab');
  await browser.waitFor(`!document.getElementById('inside').hidden`, 5000, 'the inside view');
  const viewStart = { show: await browser.eval('beatflash.showSeconds'), wall: Date.now(), cpu: browserCpuSeconds(browser.pid) };
  await sleep(2000);
  const beside = await browser.eval(pictures);
  const viewWall = (Date.now() - viewStart.wall) / 1000;
  console.log(`figures with the inside view (${engine}, sound ${sound}): ${((await browser.eval('beatflash.showSeconds')) - viewStart.show).toFixed(2)} s of show ` +
    `in ${viewWall.toFixed(2)} s of wall time; the browser used ${((browserCpuSeconds(browser.pid) - viewStart.cpu) / viewWall).toFixed(2)} cores`);
  check(beside.shown && beside.width === 960 && beside.height === 720 && beside.colours > 8 &&
    beside.show.join() === '0,480,360' && beside.view.join() === '480,480,360' && beside.state === 'playing',
    `Tab shows the inside view beside the show (${JSON.stringify(beside)})`);
  await browser.eval("document.getElementById('inside-button').click()");
  await browser.waitFor(`document.getElementById('inside').hidden`, 5000, 'the inside view to go');
  const alone = await browser.eval(pictures);
  check(alone.show.join() === '0,960,720' && alone.state === 'playing',
    `the inside view's button hides it and the show fills the page again (${JSON.stringify(alone.show)})`);
}

// BEATFLASH_WEB_HANG_STEPS="end,seek keys": steps whose first run ends as
// if the browser had stopped answering, to try the runs again.
const kMadeUpHangs = (process.env.BEATFLASH_WEB_HANG_STEPS || '').split(',').filter(Boolean);
function madeUpHang(name) {
  const e = new Error(`a made-up hang in the step "${name}": timed out`);
  e.name = 'ProtocolError';
  return e;
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'beatflash-page-test-'));
  let server = await serveFolder(site, kServerPort);
  const browser = await Browser.launch({ engine, port: kBrowserPort, width: 1024, height: 768 });
  await browser.setViewport(960, 720);
  const errors = [];
  const takeErrors = (where) => {
    for (const m of browser.console) if (m.type === 'error' || m.type === 'exception') errors.push(`${where}: ${m.text}`);
    browser.console = [];
  };
  const controls = controlSteps({
    browser, check, base, clock: kClock,
    openCover: (url) => openCover(browser, url),
    nativeScreenshot: (t, words) => nativeScreenshot(work, t, words),
    canvasPicture: () => canvasPicture(browser),
    comparePictures,
    // The phone's picture beside the page's, for the README.
    phonePng: pagePng ? join(dirname(pagePng), 'web-phone.png') : null,
  });
  // Play first, so that the figures of its start are those of a first visit.
  const steps = [['play', checkPlay], ['full screen', checkFullScreen], ['end', checkEndAndAgain],
    ['pictures', checkPictures], ['seek keys', checkSeekKeys], ['looks', checkLooks], ['inside view', checkInsideView]];
  if (withDevice) {
    steps.push(['controls', controls.pointerAndButtons], ['address starts', controls.addressStarts]);
    if (engine === 'chromium') steps.push(['phone', controls.phone]);
    steps.push(['late sound', checkLateSound], ['insecure origin', checkInsecureOrigin], ['refusals', checkRefusals], ['own end', checkOwnEnd],
      ['embed', checkEmbed], ['offline', (b) => checkOffline(b, server)]);
  }
  let current = '';
  const took = [];
  try {
    for (const [name, step] of steps) {
      current = name;
      const stepStart = Date.now();
      // A step that the browser stopped answering runs again in a new
      // browser, twice at most (browser.mjs says why; here it has hung
      // twice in a row once in about fifty runs), and counts as its last
      // run says.
      // Run again (`fresh`), a step that goes on with the page the step
      // before left opens that page itself.
      for (let attempt = 1; ; ++attempt) {
        const counted = [passes, failures];
        try {
          if (attempt === 1 && kMadeUpHangs.includes(name)) throw madeUpHang(name);
          await step(browser, work, attempt > 1);
          break;
        } catch (e) {
          if (!IsBrowserHang(e) || attempt === 3) throw e;
          console.log(`note: ${engine} stopped answering in the step "${name}" (its processes meanwhile, cores: ` +
            `${await browserActivity(browser.pid)}); the step runs again in a new browser`);
          [passes, failures] = counted;
          await browser.restart();
          await browser.setViewport(960, 720);
          if (name === 'offline') {
            await server.stop();
            server = await serveFolder(site, kServerPort);
          }
        }
      }
      takeErrors(name);
      took.push(`${name} ${((Date.now() - stepStart) / 1000).toFixed(1)}`);
    }
    console.log(`seconds each step took (${engine}, sound ${sound}): ${took.join(', ')}`);
    check(errors.length === 0, `no errors in the console${errors.length ? ':\n  ' + errors.join('\n  ') : ''}`);
  } catch (e) {
    console.error(`${engine}-${sound}: the step "${current}" ended with an error`);
    throw e;
  } finally {
    await browser.close();
    await server.stop();
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`${engine}-${sound}: ${passes} passed, ${failures} failed`);
  if (failures) process.exit(1);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  if (IsBrowserHang(e)) {
    console.error(`${engine}-${sound}: the browser stopped answering a command (not a check of the page)`);
    process.exit(kBrowserStoppedAnswering);
  }
  process.exit(1);
});
