// The page's controls as a person uses them, for tests/web/page_test.mjs:
// the bar appears with the pointer and fades, its buttons act and say so,
// the seek bar lands on the native picture of the time clicked or tapped,
// the help lists the core's table, the link names the moment, Esc ends a
// paused or seeking show, and on a phone's screen (390x844, touch) taps,
// double taps and a swipe on the seek bar pause, seek and end it.
import { writeFileSync } from 'node:fs';

import { sleep } from './browser.mjs';

const kBar = `({ opacity: Number(getComputedStyle(document.getElementById('bar')).opacity),
  line: document.getElementById('line').textContent, state: beatflash.state, target: beatflash.seekTarget,
  valueText: document.getElementById('seek').getAttribute('aria-valuetext'),
  play: document.getElementById('play').getAttribute('aria-label'),
  mute: document.getElementById('mute').getAttribute('aria-label'),
  help: !document.getElementById('help').hidden, helpRows: document.querySelectorAll('#help-keys tr').length,
  helpKeys: [...document.querySelectorAll('#help-keys tr td:first-child')].map((td) => td.textContent).join(' | '),
  hover: document.getElementById('hover-label').hidden ? '' : document.getElementById('hover-label').textContent,
  kept: localStorage.getItem('beatflash.listen'), link: beatflash.controls.copiedLink })`;

// The middle of an element of the page, in page pixels.
async function centre(browser, id) {
  return browser.eval(`(() => { const r = document.getElementById('${id}').getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
}

// The page pixel at `fraction` of the seek bar's length, on its line.
async function onSeekBar(browser, fraction) {
  return browser.eval(`(() => { const r = document.getElementById('seek').getBoundingClientRect();
    return [r.left + r.width * ${fraction}, r.top + r.height / 2]; })()`);
}

const kSettledMs = 400;

export function controlSteps(t) {
  const { browser, check, base, clock } = t;

  // Held at `target` after a seek: the canvas is the native picture there.
  // A drag's last moves may reach the show after it held at an earlier
  // one, so the hold counts once it has stayed for kSettledMs.
  async function landsOnNativePicture(what, before) {
    const held = `!beatflash.controls.dragging && beatflash.state === 'paused' && beatflash.seekTarget !== ${before} && beatflash.seekTarget`;
    let target = await browser.waitFor(held, 30000, `${what} to hold`);
    for (let last = null; target !== last;) {
      last = target;
      await sleep(kSettledMs);
      target = await browser.waitFor(held, 30000, `${what} to hold`);
    }
    const diff = t.comparePictures(t.nativeScreenshot(target, []), await t.canvasPicture());
    check(diff === null, `${what} holds at ${target.toFixed(3)} s with the native picture${diff ? ': ' + diff : ''}`);
    return target;
  }

  async function pointerAndButtons() {
    await t.openCover(`${base}?clock=${clock}`);
    await browser.click(480, 360);
    await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 1", 10000, 'the show');
    const hidden = await browser.eval(kBar);
    await browser.move(300, 300);
    await browser.move(310, 320);
    const shown = await browser.waitFor(`(() => { const b = ${kBar}; return b.opacity === 1 && b; })()`, 2000, 'the bar');
    const shownAt = Date.now();
    const faded = await browser.waitFor(`(() => { const b = ${kBar}; return b.opacity === 0 && b; })()`, 5000, 'the bar to fade');
    const after = (Date.now() - shownAt) / 1000;
    check(hidden.opacity === 0 && shown.opacity === 1 && after > 1.8 && after < 3.5 && /^\d+:\d\d \/ \d+:\d\d, part \d+\/18 /.test(shown.valueText),
      `the bar appears with the pointer ("${shown.valueText}") and is gone ${after.toFixed(1)} s later`);

    // Each button, with the line it brings (the bar shows again as the pointer reaches it).
    const presses = [['play', 'paused', (b) => b.play === 'play' && b.state === 'paused'],
      ['play', /^\d+:\d\d \/ \d+:\d\d {2}part \d+ of 18$/, (b) => b.play === 'pause' && b.state === 'playing'],
      ['softer', 'volume -2 dB', (b) => b.kept === 'volume_db -2\nmuted 0\n'],
      ['mute', 'muted', (b) => b.mute === 'sound on' && b.kept === 'volume_db -2\nmuted 1\n'],
      ['mute', 'volume -2 dB', (b) => b.mute === 'mute'],
      ['louder', 'volume 0 dB', (b) => b.kept === 'volume_db 0\nmuted 0\n'],
      ['link', /^link copied: \?t=\d+(\.\d)?&clock=12:00:00$/, (b) => b.link && b.link.endsWith(b.line.slice(13)) && b.link.startsWith(base)]];
    for (const [id, says, holds] of presses) {
      const [x, y] = await centre(browser, id);
      await browser.move(x, y - 40);
      await browser.waitFor(`${kBar}.opacity === 1`, 2000, 'the bar');
      await browser.click(x, y);
      const b = await browser.waitFor(`(() => { const b = ${kBar}; return (${typeof says === 'string' ? `b.line === ${JSON.stringify(says)}` : `${says}.test(b.line)`}) && b; })()`,
        5000, `the line after ${id}`);
      check(holds(b), `the ${id} button: "${b.line}"`);
    }

    // The help: the core's whole table, on and off.
    await browser.key('F1');
    const help = await browser.waitFor(`(() => { const b = ${kBar}; return b.help && b; })()`, 2000, 'the help');
    const [hx, hy] = await centre(browser, 'help-keys');
    await browser.click(hx, hy);
    await browser.waitFor(`!${kBar}.help`, 2000, 'the help to go');
    await browser.key('?');
    await browser.waitFor(`${kBar}.help`, 2000, '"?" to show the help');
    await browser.key('F1');
    await browser.waitFor(`!${kBar}.help`, 2000, 'F1 to take it away');
    // Every control of the core's table but the window's clips (R), which the page has no key for.
    check(help.helpRows === 15 && help.helpKeys.includes('| L |') && help.helpKeys.includes('| Tab |') && !help.helpKeys.includes('| R |'),
      `F1 shows the help with every key of the core's table the page has (${help.helpRows} rows: ${help.helpKeys}); a click takes it away, "?" and F1 too`);

    // Keys without a button say what they did too.
    for (const [key, says] of [['F12', /^saved beatflash-\d\dm\d\d\.\d\ds\.png$/], ['Home', /^0:00 \/ \d+:\d\d {2}part 1 of 18$/]]) {
      await browser.key(key);
      const line = await browser.waitFor(`${says}.test(${kBar}.line) && ${kBar}.line`, 10000, `the line after ${key}`);
      check(says.test(line), `${key} says "${line}"`);
    }

    // Paused, a click on the seek bar lands on that time's native picture;
    // hovering at a part start names it.
    await browser.key('Space');
    await browser.waitFor("beatflash.state === 'paused'", 5000, 'the pause');
    const markAt = await browser.eval(`(() => { const m = document.querySelectorAll('#marks .mark')[5].getBoundingClientRect();
      return [m.left + 1, m.top + m.height / 2]; })()`);
    await browser.move(markAt[0], markAt[1]);
    const hover = await browser.waitFor(`${kBar}.hover`, 2000, 'the label of a part start');
    check(/^part 6 \S.*, \d+:\d\d$/.test(hover), `hovering at the sixth mark says "${hover}"`);
    const before = await browser.eval('beatflash.seekTarget');
    const [sx, sy] = await onSeekBar(browser, 0.3);
    await browser.click(sx, sy);
    const target = await landsOnNativePicture('a click at 0.3 of the seek bar', before);
    const total = await browser.eval("Number(document.getElementById('seek').getAttribute('aria-valuemax'))");
    check(Math.abs(target - 0.3 * total) < 1, `the click seeks to 0.3 of the show's ${total} s (${target.toFixed(2)} s)`);

    // Esc while paused, then while seeking, ends the show.
    await browser.key('Escape');
    const paused = await browser.waitFor("beatflash.state === 'ended' && beatflash.exitCode === 0", 5000, 'Esc while paused');
    await t.openCover(`${base}?clock=${clock}`);
    await browser.click(480, 360);
    await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 0.5", 10000, 'the show');
    // A seek far on (seconds of replay) is still under way when Esc comes.
    await browser.move(480, 600);
    await browser.waitFor(`${kBar}.opacity === 1`, 2000, 'the bar');
    const [fx, fy] = await onSeekBar(browser, 0.95);
    await browser.click(fx, fy);
    const seeking = await browser.waitFor("beatflash.state === 'seeking' && beatflash.state", 3000, 'the seek');
    await browser.key('Escape');
    await browser.waitFor("beatflash.state === 'ended' && beatflash.exitCode === 0", 5000, 'Esc while seeking');
    check(paused && seeking === 'seeking', `Esc ends the show while it is paused and while it seeks (it was ${seeking})`);
  }

  // "watch again" starts where the address said; a paused address shows
  // its picture under the cover before the click.
  async function addressStarts() {
    await t.openCover(`${base}?t=30&clock=${clock}`);
    await browser.click(480, 360);
    await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 30", 30000, 'the show at 0:30');
    await browser.key('Escape');
    await browser.waitFor("beatflash.state === 'ended'", 5000, 'the end');
    await browser.key('Space');
    const again = await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds", 30000, 'watch again');
    check(again >= 30 && again < 35, `"watch again" starts where the address said (t=30: ${again.toFixed(2)} s)`);
    await t.openCover(`${base}?t=40&paused=1&clock=${clock}`);
    const covered = await browser.waitFor("beatflash.runState === 'paused' && beatflash.state === 'cover' && beatflash.showSeconds", 30000,
      'the picture under the cover');
    const diff = t.comparePictures(t.nativeScreenshot(covered, []), await t.canvasPicture());
    check(diff === null, `a paused address shows its picture (${covered.toFixed(3)} s) under the cover before the click${diff ? ': ' + diff : ''}`);
    await browser.click(480, 360);
    await browser.waitFor("beatflash.state === 'paused'", 2000, 'the click to uncover it');
  }

  // A phone: 390x844 with touch. Chromium only (touch emulation).
  async function phone() {
    await browser.setViewport(390, 844, true);
    await t.openCover(`${base}?clock=${clock}`);
    const cover = await browser.eval("document.getElementById('cover-text').textContent");
    await browser.tap(195, 422);
    await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 1", 10000, 'the show after a tap');
    check(cover === 'tap to start', `the cover on a touch screen says "${cover}"; a tap starts the show`);
    await browser.tap(195, 300);
    const on = await browser.waitFor(`${kBar}.opacity === 1`, 2000, 'a tap to show the bar');
    await sleep(300);
    await browser.tap(195, 300);
    await browser.waitFor(`${kBar}.opacity === 0`, 1000, 'a second tap to hide it');
    check(on, 'a tap on the picture shows the bar, the next one takes it away at once');
    const start = await browser.eval('beatflash.showSeconds');
    await browser.tap(350, 300);
    await sleep(100);
    await browser.tap(350, 300);
    const ahead = await browser.waitFor(`beatflash.seekTarget > ${start + 9} && beatflash.seekTarget`, 5000, 'a double tap on the right');
    check(ahead - start > 9.5 && ahead - start < 11, `a double tap in the right third seeks 10 s on (${start.toFixed(2)} -> ${ahead.toFixed(2)} s)`);
    await browser.waitFor("beatflash.state === 'playing'", 10000, 'the seek to land');
    // The double tap showed the bar too: a tap while it shows would take it
    // away, so the next tap waits for it to fade (2.5 s after the taps).
    await browser.waitFor(`${kBar}.opacity === 0`, 4000, 'the bar to fade after the double tap');
    await browser.tap(195, 300);
    await browser.waitFor(`${kBar}.opacity === 1`, 2000, 'the bar');
    const [px, py] = await centre(browser, 'play');
    await browser.tap(px, py);
    await browser.waitFor("beatflash.state === 'paused'", 5000, 'a tap on pause');
    let before = await browser.eval('beatflash.seekTarget');
    const [tx, ty] = await onSeekBar(browser, 0.6);
    await browser.tap(tx, ty);
    await landsOnNativePicture('a tap at 0.6 of the seek bar', before);
    before = await browser.eval('beatflash.seekTarget');
    const [fx, fy] = await onSeekBar(browser, 0.2);
    const [toX] = await onSeekBar(browser, 0.45);
    await browser.swipe(fx, fy, toX);
    const dragged = await landsOnNativePicture('a swipe along the seek bar to 0.45', before);
    const total = await browser.eval("Number(document.getElementById('seek').getAttribute('aria-valuemax'))");
    check(Math.abs(dragged - 0.45 * total) < 1, `the swipe lands where the finger let go (${dragged.toFixed(2)} s of ${total})`);
    if (t.phonePng) writeFileSync(t.phonePng, await browser.screenshot());
    await browser.setViewport(844, 390, true);
    await sleep(300);
    // The show's canvas is the one its look draws on.
    const box = await browser.eval(`(() => {
      const shown = [...document.querySelectorAll('#stage canvas')].find((e) => !e.hidden && e.id !== 'inside');
      const r = shown.getBoundingClientRect();
      return [r.width, r.height];
    })()`);
    check(box[1] === 390 && box[0] === 520, `turned on its side the picture fills the screen's height (${box[0]}x${box[1]})`);
    await browser.setViewport(390, 844, true);
    // The tap is aimed once the page has laid its bar out for the phone again.
    await browser.waitFor(`innerWidth === 390 && ${kBar}.opacity === 1 && (() => {
      const r = document.getElementById('end').getBoundingClientRect();
      return r.width > 0 && r.right <= 390 && r.bottom <= 844; })()`, 5000, 'the bar laid out for the phone again');
    const [ex, ey] = await centre(browser, 'end');
    await browser.tap(ex, ey);
    const ended = await browser.waitFor("beatflash.state === 'ended' && [beatflash.exitCode]", 5000, 'a tap on end');
    check(ended[0] === 0, 'a tap on "end" ends the paused show through its exit');
    await browser.setViewport(960, 720);
  }

  return { pointerAndButtons, addressStarts, phone };
}
