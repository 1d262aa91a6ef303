// The browser glue around the show: the canvas, the keys as the browser
// names them, full screen; the sound is web/sound.js. Appended to
// emscripten's output (--post-js); the C++ side (the player core and its page face, src/web)
// reads the address's settings, paces the show and decides what each key
// does; it calls Module.page (src/web/page_bridge.cpp) and is run through
// bf_run.
'use strict';

const kStates = ['playing', 'paused', 'seeking'];
const kSettingsKey = 'beatflash.listen';  // volume and mute, in local storage

const page = {
  state: 'loading',  // loading, cover, starting, playing, paused, seeking, ended
  runState: null,    // where the run is, also while the cover hides it
  running: false,    // a run is under way (it may wait under the cover)
  covered: true,
  canvas: document.getElementById('screen'),
  context2d: null,
  image: null,       // the picture's ImageData, kept while its size stays
  rawStale: false,   // #screen does not hold the last picture yet (see putRaw)
  side: document.getElementById('inside'),  // the inside view's canvas
  sideImage: null,
  sideAlone: false,  // the view in place of the show, not beside it
  sound: new PageSound(),
  controls: null,
  showSeconds: 0,
  seekTarget: -1,
  clockSource: null,
  localClock: '',    // the viewer's time of day when the page opened
  surveyed: null,    // the survey of the show's parts, under way or done
  startedAt: 0,      // performance.now() of the click
  firstPictureMs: null,  // from the click to the first picture (a figure for the tests)

  // --- called by the show -------------------------------------------------
  present(rgba, width, height, showSeconds) {
    if (!this.image || this.image.width !== width || this.image.height !== height) this.image = new ImageData(width, height);
    this.image.data.set(rgba);
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.layout();
    }
    this.rawStale = true;
    if (!pageLook.paintedByCore()) this.putRaw();
    pageLook.draw();
    this.presentAgain(showSeconds);
  },
  // The last picture into #screen. Where the page's face paints the look,
  // #screen is hidden and only read now and then (a saved picture, a change
  // of look), so it is brought up to date then rather than every picture:
  // each put costs the browser a frame of its own (web/bench/page_cpu.sh).
  putRaw() {
    if (!this.rawStale) return;
    this.context2d.putImageData(this.image, 0, 0);
    this.rawStale = false;
  },
  // Rows of the look painted by the page's face (web/page_look.js).
  presentPainted(rgba, width, height, fromRow, rows) {
    pageLook.putPainted(rgba, width, height, fromRow, rows);
  },
  paintedSize() {
    return pageLook.paintedSize();
  },
  // The picture on the canvas is the one of this moment too.
  presentAgain(showSeconds) {
    this.showSeconds = showSeconds;
    if (this.firstPictureMs === null && !this.covered) this.firstPictureMs = performance.now() - this.startedAt;
  },
  presentSide(rgba, width, height, alone) {
    if (!this.sideImage || this.sideImage.width !== width || this.sideImage.height !== height) {
      this.sideImage = new ImageData(width, height);
    }
    this.sideImage.data.set(rgba);
    if (this.side.width !== width || this.side.height !== height || this.side.hidden || this.sideAlone !== alone) {
      this.side.width = width;
      this.side.height = height;
      this.side.hidden = false;
      this.sideAlone = alone;
      this.layout();
    }
    this.side.getContext('2d', { alpha: false }).putImageData(this.sideImage, 0, 0);
  },
  hideSide() {
    this.side.hidden = true;
    this.layout();
  },
  play(frames) {
    this.sound.play(frames);
  },
  silence() {
    this.sound.clear();
  },
  holdSound(held) {
    this.sound.hold(held);
  },
  setGain(gain) {
    this.sound.setGain(gain);
  },
  soundLatency() {
    return this.sound.outputDelay;
  },
  soundUnderruns() {
    return this.sound.report.underruns;
  },
  setTitle(title) {
    document.title = title;
  },
  setOverlay(text, opacity) {
    this.controls.setOverlay(text, opacity);
  },
  setBar(bar) {
    this.controls.setBar(bar);
  },
  setChapters(lines) {
    this.controls.setChapters(lines);
  },
  setFullScreen(on) {
    return this.controls.setFullScreen(on);
  },
  savePicture(name) {
    return this.controls.savePicture(name);
  },
  copyLink(query) {
    return this.controls.copyLink(query);
  },
  loadSettings() {
    try { return localStorage.getItem(kSettingsKey) || ''; } catch (e) { return ''; }
  },
  saveSettings(text) {
    try { localStorage.setItem(kSettingsKey, text); } catch (e) { /* storage refused: this visit only */ }
  },
  setState(state, seekSeconds) {
    this.runState = kStates[state];
    if (!this.covered) this.state = this.runState;
    if (this.runState === 'seeking') this.seekTarget = seekSeconds;
  },
  // The corner says "no sound" while the sound has not started.
  showStatus() {
    const missing = this.sound.missing && this.state !== 'ended';
    document.getElementById('status').textContent = missing ? 'no sound' : '';
  },
  // The look the core draws the picture in, by its name; the button shows it.
  setLook(name) {
    this.putRaw();
    pageLook.set(name);
    document.getElementById('look').textContent = name;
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
      this.showStatus();
    }
    this.lastClock = now + this.clockOffset;
    return this.lastClock;
  },
  wait(milliseconds) {
    this.sound.send();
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
    // The largest 4:3 area of the window, whatever the display's pixel size;
    // with the inside view beside the show, the largest 8:3 area, halved.
    // (The page has no view-only window: that is the module player's.)
    const beside = !this.side.hidden && !this.sideAlone;
    const w = beside ? Math.min(innerWidth, innerHeight * 8 / 3) / 2 : Math.min(innerWidth, innerHeight * 4 / 3);
    this.side.style.width = Math.floor(w) + 'px';
    this.side.style.height = Math.floor(w * 3 / 4) + 'px';
    pageLook.layout(Math.floor(w), Math.floor(w * 3 / 4));
  },
  // A key for the show, while it runs uncovered; true when the show took
  // it. (Not through ccall: while the show waits, a ccall would take over
  // the promise that the show's own ccall resolves at its end.)
  key(code, down, repeat) {
    if (!this.running || this.covered) return false;
    const size = lengthBytesUTF8(code) + 1;
    const text = Module._malloc(size);
    stringToUTF8(code, text, size);
    const taken = Module._bf_key(text, down ? 1 : 0, repeat ? 1 : 0) === 1;
    Module._free(text);
    return taken;
  },
  // A button of the bar: its key, pressed and let go.
  press(code) {
    this.key(code, true, false);
    this.key(code, false, false);
  },
  // The run with the address's settings (`again`: playing, whatever the
  // address says), to its end.
  async runShow(again) {
    this.running = true;
    const rate = this.sound.rate;
    let code;
    try {
      await this.surveyed;
      code = await Module.ccall('bf_run', 'number', ['string', 'string', 'number', 'number'],
        [location.search, this.localClock, rate, again ? 1 : 0], { async: true });
    } catch (e) {
      console.error('beatflash: the show stopped:', e);
      code = -1;
    }
    this.running = false;
    this.silence();
    this.state = 'ended';
    this.exitCode = code;
    this.setOverlay('', 0);
    this.controls.setBar(Object.assign({}, this.controls.shown, { opacity: 0, help: false }));
    document.getElementById('ended-text').textContent =
      code === 0 ? 'the show has ended' : 'the show has ended (exit code ' + code + ')';
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
  },
  // The click or tap on the cover (or "watch again"): a run held under the
  // cover is shown, else one starts.
  start(again) {
    if (this.state !== 'cover' && this.state !== 'ended') return;
    this.covered = false;
    this.startedAt = performance.now();
    this.firstPictureMs = null;
    this.state = this.running && this.runState ? this.runState : 'starting';
    document.getElementById('cover').hidden = true;
    document.getElementById('ended').hidden = true;
    // The show starts at once; the sound joins it when it runs.
    this.sound.start(() => this.showStatus());
    if (this.running) return;
    // A new run has shown nothing yet: the last run's time is not its own.
    this.showSeconds = 0;
    this.runShow(again);
  },
  onKey(e, down) {
    if (e.metaKey || e.ctrlKey) return;
    // Space and both Enter keys start the cover, and "watch again" when it
    // has the focus (taken here, as browsers differ in which keys press a
    // button and when).
    const again = this.state === 'ended' && document.activeElement === document.getElementById('again');
    if (down && (this.state === 'cover' || again) && ['Enter', 'NumpadEnter', 'Space'].includes(e.code)) {
      e.preventDefault();
      this.start(again);
      return;
    }
    // Space or Enter on a focused button of the bar presses that button.
    const onButton = document.activeElement && document.activeElement.closest && document.activeElement.closest('#bar button');
    if (onButton && ['Enter', 'NumpadEnter', 'Space'].includes(e.code)) return;
    // The two chords of the core's table, by what they type.
    let code = e.code;
    if (e.altKey) {
      if (e.code !== 'Enter') return;
      code = 'AltEnter';
    } else if (e.key === '?') {
      code = 'Question';
    }
    if (this.key(code, down, e.repeat)) e.preventDefault();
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

// The viewer's time of day, HH:MM:SS: the DOS clock unless the address
// gives one.
function localClock() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
}

// A screen touched rather than pointed at.
function touchScreen() {
  return navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
}

// A canvas kept in memory rather than on the GPU: without a GPU (software
// GL) uploading each picture cost more than drawing it; and one that need
// not wait for the page's other changes to be shown (web/bench/page_cpu.sh:
// both together take the renderer from 28% of a core to 18%).
page.context2d = page.canvas.getContext('2d', { alpha: false, willReadFrequently: true, desynchronized: true });
page.controls = new PageControls(page);
pageLook.init(page.canvas);
Module.page = page;
window.beatflash = page;
addEventListener('resize', () => page.layout());
addEventListener('keydown', (e) => page.onKey(e, true));
addEventListener('keyup', (e) => page.onKey(e, false));
page.layout();
document.getElementById('again').addEventListener('click', () => page.start(true));
function offerStart() {
  // The DOS clock's default is the time the page was opened: the show's
  // outline is found for it while the cover waits.
  page.localClock = localClock();
  const problem = Module.ccall('bf_check', 'string', ['string', 'string'], [location.search, page.localClock]);
  if (problem) {
    document.getElementById('cover-text').textContent = 'cannot start: ' + problem;
    return;
  }
  Module._bf_prepare();
  const held = Module.ccall('bf_starts_paused', 'number', ['string', 'string'], [location.search, page.localClock]) === 1;
  page.controls.listen();
  page.surveyed = Module.ccall('bf_survey', null, ['string', 'string'], [location.search, page.localClock], { async: true });
  page.state = 'cover';
  document.getElementById('cover-text').textContent = touchScreen() ? 'tap to start' : 'click to start';
  document.getElementById('cover').addEventListener('click', () => page.start(false), { once: true });
  // A held picture is made ready under the cover, shown as soon as it is.
  if (!held) return;
  document.getElementById('cover').classList.add('over-picture');
  page.runShow(false);
}
if (runtimeInitialized) offerStart();
else Module.onRuntimeInitialized = offerStart;
