// The browser glue around the show: the canvas, Web Audio, the keys as the
// browser names them, full screen. Appended to emscripten's output
// (--post-js); the C++ side (the player core and its page face, src/web)
// reads the address's settings, paces the show and decides what each key
// does; it calls Module.page (src/web/page_bridge.cpp) and is run through
// bf_run.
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
    this.held = false;  // paused: nothing is taken, nothing counts as a gap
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
    if (this.held) {
      left.fill(0);
      right.fill(0);
      return;
    }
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
    this.port.onmessage = (e) => {
      if (e.data === 'clear') this.queue.clear();
      else if (e.data === 'hold' || e.data === 'go') this.queue.held = e.data === 'hold';
      else this.queue.push(e.data);
    };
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

const kStates = ['playing', 'paused', 'seeking'];

const page = {
  state: 'loading',
  canvas: document.getElementById('screen'),
  context2d: null,
  image: null,       // the picture's ImageData, kept while its size stays
  audio: null,
  sink: null,        // the worklet node or the script processor's queue
  gain: null,
  analyser: null,
  soundReport: { underruns: 0, queued: 0, sounding: false },
  clickedAt: 0,
  firstSoundMs: null,
  showSeconds: 0,
  seekTarget: -1,
  clockSource: null,
  localClock: '',    // the viewer's time of day when the page opened
  surveyed: null,    // the survey of the show's parts, under way or done

  // --- called by the show -------------------------------------------------
  present(rgba, width, height, showSeconds) {
    if (!this.image || this.image.width !== width || this.image.height !== height) this.image = new ImageData(width, height);
    this.image.data.set(rgba);
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.layout();
    }
    this.context2d.putImageData(this.image, 0, 0);
    this.showSeconds = showSeconds;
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
  holdSound(held) {
    if (!this.sink) return;
    if (this.sink.port) this.sink.port.postMessage(held ? 'hold' : 'go');
    else this.sink.held = held;
  },
  setGain(gain) {
    if (this.gain) this.gain.gain.value = gain;
  },
  soundLatency() {
    return this.audio ? this.audio.outputLatency || this.audio.baseLatency || 0 : 0;
  },
  setTitle(title) {
    document.title = title;
  },
  setOverlay(text, opacity) {
    const status = document.getElementById('status');
    status.textContent = text;
    status.style.opacity = String(opacity);
  },
  setState(state, seekSeconds) {
    this.state = kStates[state];
    if (this.state === 'seeking') this.seekTarget = seekSeconds;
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
  // A key for the show, while it runs; true when the show took it. (Not
  // through ccall: while the show waits, a ccall would take over the
  // promise that the show's own ccall resolves at its end.)
  key(code, down, repeat) {
    if (!['playing', 'paused', 'seeking'].includes(this.state)) return false;
    const size = lengthBytesUTF8(code) + 1;
    const text = Module._malloc(size);
    stringToUTF8(code, text, size);
    const taken = Module._bf_key(text, down ? 1 : 0, repeat ? 1 : 0) === 1;
    Module._free(text);
    return taken;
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
  // The show with the address's settings; `fromStart`: at 0:00, playing.
  async start(fromStart) {
    if (this.state !== 'cover' && this.state !== 'ended') return;
    this.state = 'starting';
    this.clickedAt = performance.now();
    this.firstSoundMs = null;
    document.getElementById('cover').hidden = true;
    document.getElementById('ended').hidden = true;
    if (!this.audio) await this.openSound();
    const rate = this.sink ? this.audio.sampleRate : 0;
    let code;
    try {
      await this.surveyed;
      code = await Module.ccall('bf_run', 'number', ['string', 'string', 'number', 'number'],
        [location.search, this.localClock, rate, fromStart ? 1 : 0], { async: true });
    } catch (e) {
      console.error('beatflash: the show stopped:', e);
      code = -1;
    }
    this.silence();
    this.state = 'ended';
    this.exitCode = code;
    this.setOverlay('', 0);
    document.getElementById('ended-text').textContent =
      code === 0 ? 'the show has ended' : 'the show has ended (exit code ' + code + ')';
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
  },
  onKey(e, down) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (this.state === 'cover' && down && (e.code === 'Enter' || e.code === 'Space')) {
      e.preventDefault();
      this.start(false);
      return;
    }
    if (e.code === 'KeyF') {  // the browser's own full screen
      if (down && !e.repeat) this.toggleFullscreen();
      e.preventDefault();
      return;
    }
    if (this.key(e.code, down, e.repeat)) e.preventDefault();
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

// The viewer's time of day, HH:MM:SS: the DOS clock unless the address
// gives one.
function localClock() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
}

page.context2d = page.canvas.getContext('2d', { alpha: false });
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
  page.surveyed = Module.ccall('bf_survey', null, ['string', 'string'], [location.search, page.localClock], { async: true });
  page.state = 'cover';
  document.getElementById('cover-text').textContent = 'click to start';
  document.getElementById('cover').addEventListener('click', () => page.start(false), { once: true });
}
if (runtimeInitialized) offerStart();
else Module.onRuntimeInitialized = offerStart;
