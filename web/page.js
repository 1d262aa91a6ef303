// The page around the show: the canvas, the keys, the URL settings; the
// sound is web/sound.js. Appended to emscripten's output (--post-js); the
// C++ side calls Module.page (src/web/page_bridge.cpp) and is run through
// bf_run.
'use strict';

// Set-1 make codes of the keys the program may see besides Esc.
const kScanCodes = (() => {
  const codes = { Enter: 0x1c, Tab: 0x0f, Backspace: 0x0e, Minus: 0x0c, Equal: 0x0d };
  const rows = [['Digit1234567890', 0x02], ['KeyQWERTYUIOP', 0x10], ['KeyASDFGHJKL', 0x1e], ['KeyZXCVBNM', 0x2c]];
  // (No destructuring in loops: emscripten's JavaScript minifier drops it.)
  rows.forEach((r) => {
    const prefix = r[0].startsWith('Digit') ? 'Digit' : 'Key';
    r[0].slice(prefix.length).split('').forEach((c, i) => { codes[prefix + c] = r[1] + i; });
  });
  return codes;
})();

const kControl = { pause: 1, seek: 2, nextPart: 3, previousPart: 4, key: 5, end: 6 };
const kStates = ['playing', 'paused', 'seeking'];

const page = {
  state: 'loading',
  settings: null,
  canvas: document.getElementById('screen'),
  context2d: null,
  pictures: [],      // composed, waiting for their sound: { image, due }
  spareImages: [],
  sound: new PageSound(),
  muted: false,
  showSeconds: 0,
  startedAt: 0,
  firstPictureMs: null,
  wake: null,
  clockSource: null,

  // --- called by the show -------------------------------------------------
  present(rgba, width, height, dueClock) {
    let image = this.spareImages.pop();
    if (!image || image.width !== width || image.height !== height) image = new ImageData(width, height);
    image.data.set(rgba);
    if (dueClock < 0) {
      this.pictures.forEach((p) => this.spareImages.push(p.image));
      this.pictures = [];
      this.paint(image);
      return;
    }
    // Shown when its sound comes out of the device, after the device's own delay.
    this.pictures.push({ image, due: dueClock + this.sound.outputDelay });
    if (this.pictures.length > 16) this.spareImages.push(this.pictures.shift().image);  // a hidden page paints nothing
  },
  paint(image) {
    if (this.firstPictureMs === null) this.firstPictureMs = performance.now() - this.startedAt;
    if (this.canvas.width !== image.width || this.canvas.height !== image.height) {
      this.canvas.width = image.width;
      this.canvas.height = image.height;
      this.layout();
    }
    this.context2d.putImageData(image, 0, 0);
    this.spareImages.push(image);
  },
  // Each time the browser paints: the newest picture that is due.
  onAnimationFrame() {
    const now = this.clock();
    let latest = null;
    while (this.pictures.length && this.pictures[0].due <= now) {
      if (latest) this.spareImages.push(latest.image);
      latest = this.pictures.shift();
    }
    if (latest) this.paint(latest.image);
    requestAnimationFrame(() => this.onAnimationFrame());
  },
  play(frames) {
    this.sound.play(frames);
  },
  silence() {
    this.sound.clear();
  },
  showTime(title, seconds) {
    if (document.title !== title) document.title = title;
    this.showSeconds = seconds;
  },
  setState(state, seekSeconds) {
    this.state = kStates[state];
    if (this.state === 'seeking') this.seekTarget = seekSeconds;
    this.showStatus();
  },
  // The line in the corner: paused or seeking, and "no sound" while the
  // sound has not started.
  showStatus() {
    const line = [];
    if (this.state === 'paused' || this.state === 'seeking') line.push(this.state);
    if (this.sound.missing && this.state !== 'ended') line.push('no sound');
    document.getElementById('status').textContent = line.join(' - ');
  },
  // The audio device's clock while sound runs, else the page's.
  clock() {
    const audioRunning = this.sound.running;
    const source = audioRunning ? 'audio' : 'page';
    const now = audioRunning ? this.sound.context.currentTime : performance.now() / 1000;
    if (source !== this.clockSource) {
      // Switching clocks keeps the time running on from where it was.
      this.clockOffset = (this.clockSource ? this.lastClock : 0) - now;
      this.clockSource = source;
      this.soundChanged();
    }
    this.lastClock = now + this.clockOffset;
    return this.lastClock;
  },
  wait(milliseconds) {
    if (milliseconds < 0) return new Promise((resolve) => { this.wake = resolve; });
    if (milliseconds > 0) return new Promise((resolve) => setTimeout(resolve, milliseconds));
    // A message returns sooner than a zero timeout, which browsers stretch.
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    });
  },

  // --- the page -------------------------------------------------------------
  layout() {
    // The largest 4:3 area of the window, whatever the display's pixel size.
    const w = Math.min(innerWidth, innerHeight * 4 / 3);
    this.canvas.style.width = Math.floor(w) + 'px';
    this.canvas.style.height = Math.floor(w * 3 / 4) + 'px';
  },
  control(what, value = 0) {
    if (!['playing', 'paused', 'seeking'].includes(this.state)) return;
    Module._bf_control(what, value);
    this.wakeShow();
  },
  // A show waiting paused goes on to look at what has changed.
  wakeShow() {
    if (this.wake) {
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  },
  // The sound has started, stopped or missed its deadline: the corner says
  // so, and the show retitles itself.
  soundChanged() {
    this.showStatus();
    this.wakeShow();
  },
  async start(settings) {
    if (this.state !== 'cover' && this.state !== 'ended') return;
    this.state = 'starting';
    this.pictures = [];
    this.startedAt = performance.now();
    this.firstPictureMs = null;  // from the click (a figure for the tests)
    document.getElementById('cover').hidden = true;
    document.getElementById('ended').hidden = true;
    this.state = settings.paused || settings.t > 0 ? 'seeking' : 'playing';
    // The show starts at once; the sound joins it when it runs.
    this.sound.start(() => this.soundChanged());
    const rate = this.sound.rate;
    let code;
    try {
      code = await Module.ccall('bf_run', 'number', ['string', 'string', 'string', 'number', 'number', 'number'],
        [settings.machine, settings.clock, settings.words.join('\n'), settings.t, settings.paused ? 1 : 0, rate],
        { async: true });
    } catch (e) {
      console.error('beatflash: the show stopped:', e);
      code = -1;
    }
    this.silence();
    this.state = 'ended';
    this.exitCode = code;
    document.getElementById('status').textContent = '';
    document.getElementById('ended-text').textContent =
      code === 0 ? 'the show has ended' : 'the show has ended (exit code ' + code + ')';
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
  },
  watchAgain() {
    this.start(Object.assign({}, this.settings, { t: 0, paused: false }));
  },
  onKey(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    // Space and both Enter keys start the cover, and "watch again" when it
    // has the focus (taken here, as browsers differ in which keys press a
    // button and when).
    const again = this.state === 'ended' && document.activeElement === document.getElementById('again');
    if ((this.state === 'cover' || again) && ['Enter', 'NumpadEnter', 'Space'].includes(e.code)) {
      e.preventDefault();
      if (again) this.watchAgain();
      else this.start(this.settings);
      return;
    }
    // Before and after the show the keys are the page's ("watch again").
    if (!['playing', 'paused', 'seeking'].includes(this.state)) return;
    const seekSeconds = 10;
    const actions = {
      Escape: () => this.control(kControl.end),
      Space: () => this.control(kControl.pause),
      ArrowLeft: () => this.control(kControl.seek, -seekSeconds),
      ArrowRight: () => this.control(kControl.seek, seekSeconds),
      PageUp: () => this.control(kControl.previousPart),
      PageDown: () => this.control(kControl.nextPart),
      KeyM: () => this.toggleMute(),
      KeyF: () => this.toggleFullscreen(),
    };
    if (e.code in actions) {
      if (e.repeat && e.code !== 'ArrowLeft' && e.code !== 'ArrowRight') return;
      e.preventDefault();
      actions[e.code]();
    } else if (e.code in kScanCodes && !e.repeat) {
      this.control(kControl.key, kScanCodes[e.code]);
    }
  },
  toggleMute() {
    this.muted = !this.muted;
    this.sound.setMuted(this.muted);
  },
  toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    // With the keyboard locked Esc still reaches the show (held down, it
    // leaves the whole screen); without a lock the browser takes the first.
    document.documentElement.requestFullscreen().then(() => {
      const locked = navigator.keyboard && navigator.keyboard.lock ? navigator.keyboard.lock(['Escape']) : Promise.reject();
      locked.catch(() => this.tell('Esc leaves full screen; Esc again ends'));
    }).catch(() => {});
  },
  // A line at the top of the page for a few seconds.
  tell(line) {
    const notice = document.getElementById('notice');
    notice.textContent = line;
    notice.hidden = false;
    clearTimeout(this.noticeTimer);
    this.noticeTimer = setTimeout(() => { notice.hidden = true; }, 4000);
  },
};

// ?t=SECONDS&paused=1&args=WORDS&machine=386|486|pentium (&clock=HH:MM:SS,
// the DOS clock at start, by default the local time). A setting that makes
// no sense is named on the cover instead of starting the show.
function readSettings() {
  const q = new URLSearchParams(location.search);
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  // Seconds, or minutes and seconds as the native options take them (1:02.5).
  const time = /^(?:(\d+):)?(\d+(?:\.\d*)?)$/.exec(q.get('t') || '0');
  const settings = {
    t: time ? Number(time[1] || 0) * 60 + Number(time[2]) : NaN,
    paused: q.get('paused') === '1',
    words: (q.get('args') || '').split(/\s+/).filter((w) => w.length > 0),
    machine: q.get('machine') || '486',
    clock: q.get('clock') || `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`,
    problem: null,
  };
  const clock = /^(\d{1,2}):(\d{2}):(\d{2})$/.exec(settings.clock);
  if (!Number.isFinite(settings.t)) {
    settings.problem = `t=${q.get('t')}: a show time in seconds, such as t=50 or t=1:02.5`;
  } else if (!['386', '486', 'pentium'].includes(settings.machine)) {
    settings.problem = `machine=${settings.machine}: one of 386, 486 or pentium`;
  } else if (!clock || Number(clock[1]) > 23 || Number(clock[2]) > 59 || Number(clock[3]) > 59) {
    settings.problem = `clock=${settings.clock}: a time of day as HH:MM:SS`;
  }
  return settings;
}

page.context2d = page.canvas.getContext('2d', { alpha: false });
page.settings = readSettings();
Module.page = page;
window.beatflash = page;
addEventListener('resize', () => page.layout());
addEventListener('keydown', (e) => page.onKey(e));
page.layout();
requestAnimationFrame(() => page.onAnimationFrame());
document.getElementById('again').addEventListener('click', () => page.watchAgain());
function offerStart() {
  if (page.settings.problem) {
    document.getElementById('cover-text').textContent = 'cannot start: ' + page.settings.problem;
    return;
  }
  Module._bf_prepare();
  page.state = 'cover';
  document.getElementById('cover-text').textContent = 'click to start';
  document.getElementById('cover').addEventListener('click', () => page.start(page.settings), { once: true });
}
if (runtimeInitialized) offerStart();
else Module.onRuntimeInitialized = offerStart;
