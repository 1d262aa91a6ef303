// The page around the show: the canvas, Web Audio, the keys, the URL
// settings. Appended to emscripten's output (--post-js); the C++ side calls
// Module.page (src/web/page_bridge.cpp) and is run through bf_run.
'use strict';

// Stereo float frames queued for the audio device. Used inside the audio
// worklet (its source is sent there as text) or, where worklets are not
// available (a page not served from a secure origin), by a script
// processor on the page.
class SoundQueue {
  constructor(rate) {
    this.blocks = [];
    this.offset = 0;
    this.queued = 0;
    this.started = false;
    this.startFrames = Math.round(0.03 * rate);  // a little sound before playing, so a late block is no gap
    this.underruns = 0;
    this.sounding = false;
  }
  push(block) {
    this.blocks.push(block);
    this.queued += block.length / 2;
  }
  clear() {
    this.blocks = [];
    this.offset = 0;
    this.queued = 0;
    this.started = false;
  }
  // Fills the two channels; silence where there is nothing to play.
  fill(left, right) {
    const n = left.length;
    let i = 0;
    if (!this.started && this.queued >= this.startFrames) this.started = true;
    while (this.started && i < n) {
      if (this.blocks.length === 0) {
        this.started = false;
        this.underruns++;
        break;
      }
      const b = this.blocks[0];
      const take = Math.min(n - i, (b.length - this.offset) / 2);
      for (let k = 0; k < take; k++, i++) {
        left[i] = b[this.offset++];
        right[i] = b[this.offset++];
        if (left[i] !== 0 || right[i] !== 0) this.sounding = true;
      }
      this.queued -= take;
      if (this.offset >= b.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, i);
    right.fill(0, i);
  }
}

function soundWorkletSource() {
  return SoundQueue.toString() + `
class BeatflashSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = new SoundQueue(sampleRate);
    this.reported = 0;
    this.port.onmessage = (e) => (e.data === 'clear' ? this.queue.clear() : this.queue.push(e.data));
  }
  process(inputs, outputs) {
    const out = outputs[0];
    this.queue.fill(out[0], out[1] || new Float32Array(out[0].length));
    if (currentTime - this.reported > 0.25) {
      this.reported = currentTime;
      this.port.postMessage({ underruns: this.queue.underruns, queued: this.queue.queued, sounding: this.queue.sounding });
    }
    return true;
  }
}
registerProcessor('beatflash-sound', BeatflashSound);
`;
}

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
  audio: null,
  sink: null,        // the worklet node or the script processor's queue
  gain: null,
  analyser: null,
  soundReport: { underruns: 0, queued: 0, sounding: false },
  clickedAt: 0,
  firstSoundMs: null,
  muted: false,
  showSeconds: 0,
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
    const deviceDelay = this.audio ? this.audio.outputLatency || this.audio.baseLatency || 0 : 0;
    this.pictures.push({ image, due: dueClock + deviceDelay });
    if (this.pictures.length > 16) this.spareImages.push(this.pictures.shift().image);  // a hidden page paints nothing
  },
  paint(image) {
    if (this.canvas.width !== image.width || this.canvas.height !== image.height) {
      this.canvas.width = image.width;
      this.canvas.height = image.height;
      this.layout();
    }
    this.context2d.putImageData(image, 0, 0);
    pageLook.draw();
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
    if (!this.sink) return;
    const block = frames.slice();  // the heap view is reused
    if (this.sink.port) this.sink.port.postMessage(block, [block.buffer]);
    else this.sink.push(block);
  },
  silence() {
    if (!this.sink) return;
    if (this.sink.port) this.sink.port.postMessage('clear');
    else this.sink.clear();
  },
  showTime(title, seconds) {
    if (document.title !== title) document.title = title;
    this.showSeconds = seconds;
  },
  setState(state, seekSeconds) {
    this.state = kStates[state];
    if (this.state === 'seeking') this.seekTarget = seekSeconds;
    document.getElementById('status').textContent = this.state === 'playing' ? '' : this.state;
  },
  // The audio device's clock while sound runs, else the page's.
  clock() {
    const audioRunning = this.audio && this.audio.state === 'running';
    const source = audioRunning ? 'audio' : 'page';
    const now = audioRunning ? this.audio.currentTime : performance.now() / 1000;
    if (source !== this.clockSource) {
      // Switching clocks keeps the time running on from where it was.
      this.clockOffset = (this.clockSource ? this.lastClock : 0) - now;
      this.clockSource = source;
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
    pageLook.layout(Math.floor(w), Math.floor(w * 3 / 4));
  },
  control(what, value = 0) {
    if (!['playing', 'paused', 'seeking'].includes(this.state)) return;
    Module._bf_control(what, value);
    if (this.wake) {
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  },
  soundLevel() {
    if (!this.analyser) return 0;
    const data = new Float32Array(this.analyser.fftSize);
    this.analyser.getFloatTimeDomainData(data);
    let sum = 0;
    for (const v of data) sum += v * v;
    return Math.sqrt(sum / data.length);
  },
  async openSound() {
    try {
      this.audio = new AudioContext({ latencyHint: 'interactive' });
      this.analyser = this.audio.createAnalyser();
      this.gain = this.audio.createGain();
      this.analyser.connect(this.gain).connect(this.audio.destination);
      if (this.audio.audioWorklet) {
        const url = URL.createObjectURL(new Blob([soundWorkletSource()], { type: 'text/javascript' }));
        await this.audio.audioWorklet.addModule(url);
        URL.revokeObjectURL(url);
        const node = new AudioWorkletNode(this.audio, 'beatflash-sound', { outputChannelCount: [2] });
        node.port.onmessage = (e) => this.noteSound(e.data);
        node.connect(this.analyser);
        this.sink = node;
      } else {
        const queue = new SoundQueue(this.audio.sampleRate);
        const node = this.audio.createScriptProcessor(1024, 0, 2);
        node.onaudioprocess = (e) => {
          queue.fill(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
          this.noteSound({ underruns: queue.underruns, queued: queue.queued, sounding: queue.sounding });
        };
        node.connect(this.analyser);
        this.sink = queue;
        this.scriptNode = node;
      }
      await this.audio.resume();
    } catch (e) {
      console.warn('beatflash: no sound:', e);
      this.sink = null;
    }
  },
  noteSound(report) {
    this.soundReport = report;
    if (report.sounding && this.firstSoundMs === null) this.firstSoundMs = performance.now() - this.clickedAt;
  },
  async start(settings) {
    if (this.state !== 'cover' && this.state !== 'ended') return;
    this.state = 'starting';
    this.clickedAt = performance.now();
    this.firstSoundMs = null;
    this.pictures = [];
    document.getElementById('cover').hidden = true;
    document.getElementById('ended').hidden = true;
    this.state = settings.paused || settings.t > 0 ? 'seeking' : 'playing';
    if (!this.audio) await this.openSound();
    const rate = this.audio ? this.audio.sampleRate : 48000;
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
  onKey(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (this.state === 'cover' && (e.code === 'Enter' || e.code === 'Space')) {
      e.preventDefault();
      this.start(this.settings);
      return;
    }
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
      KeyL: () => this.cycleLook(),
    };
    if (e.code in actions) {
      if (e.repeat && e.code !== 'ArrowLeft' && e.code !== 'ArrowRight') return;
      e.preventDefault();
      actions[e.code]();
    } else if (e.code in kScanCodes && !e.repeat) {
      this.control(kControl.key, kScanCodes[e.code]);
    }
  },
  // The look: the core's names and order (src/web/page_look.cpp), the
  // line it says, the control's label.
  setLook(look) {
    this.look = look;
    const name = Module.UTF8ToString(Module._bf_look_name(look));
    pageLook.set(name);
    document.getElementById('look').textContent = name;
  },
  cycleLook() {
    this.setLook(Module._bf_look_next(this.look));
    this.say(Module.UTF8ToString(Module._bf_look_line(this.look)));
  },
  say(line) {
    const status = document.getElementById('status');
    status.textContent = line;
    clearTimeout(this.sayTimer);
    this.sayTimer = setTimeout(() => {
      if (status.textContent === line) status.textContent = this.state === 'playing' ? '' : this.state;
    }, 1500);
  },
  toggleMute() {
    this.muted = !this.muted;
    if (this.gain) this.gain.gain.value = this.muted ? 0 : 1;
  },
  toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    // Esc then still reaches the show (held down, it leaves the whole screen).
    document.documentElement.requestFullscreen()
      .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(['Escape']))
      .catch(() => {});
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
    look: q.get('look'),  // a look's name, checked by the core once it runs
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
pageLook.init(page.canvas);
document.getElementById('look').addEventListener('click', (e) => { e.stopPropagation(); page.cycleLook(); });
page.settings = readSettings();
Module.page = page;
window.beatflash = page;
addEventListener('resize', () => page.layout());
addEventListener('keydown', (e) => page.onKey(e));
page.layout();
requestAnimationFrame(() => page.onAnimationFrame());
document.getElementById('again').addEventListener('click', () => page.start(Object.assign({}, page.settings, { t: 0, paused: false })));
function offerStart() {
  const look = page.settings.look === null ? Module._bf_look_default()
    : Module.ccall('bf_look_parse', 'number', ['string'], [page.settings.look]);
  if (look < 0 && !page.settings.problem) {
    const names = [];
    for (let l = Module._bf_look_default(); !names.includes(l); l = Module._bf_look_next(l)) names.push(l);
    page.settings.problem = `look=${page.settings.look}: one of ` +
      names.map((l) => Module.UTF8ToString(Module._bf_look_name(l))).join(', ');
  }
  if (page.settings.problem) {
    document.getElementById('cover-text').textContent = 'cannot start: ' + page.settings.problem;
    return;
  }
  page.setLook(look);
  page.state = 'cover';
  document.getElementById('cover-text').textContent = 'click to start';
  document.getElementById('cover').addEventListener('click', () => page.start(page.settings), { once: true });
}
if (runtimeInitialized) offerStart();
else Module.onRuntimeInitialized = offerStart;
