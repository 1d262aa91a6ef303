// The page's sound device: Web Audio, prepared when the page loads and
// started by the click. Appended to emscripten's output before page.js
// (--post-js). The show never waits for it: a browser may take seconds to
// open its output, or never do so when there is none, and until the sound
// runs the page keeps time on its own clock.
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
    this.toldSounding = false;
    this.port.onmessage = (e) => {
      if (e.data === 'clear') this.queue.clear();
      else if (e.data === 'hold' || e.data === 'go') this.queue.held = e.data === 'hold';
      else this.queue.push(e.data);
    };
  }
  process(inputs, outputs) {
    const out = outputs[0];
    this.queue.fill(out[0], out[1] || new Float32Array(out[0].length));
    // Every quarter second, and at once when the first sound goes out.
    if (currentTime - this.reported > 0.25 || this.queue.sounding !== this.toldSounding) {
      this.reported = currentTime;
      this.toldSounding = this.queue.sounding;
      this.port.postMessage({ underruns: this.queue.underruns, queued: this.queue.queued, sounding: this.queue.sounding });
    }
    return true;
  }
}
registerProcessor('beatflash-sound', BeatflashSound);
`;
}

// How long the click waits for the sound before the show is said to have none.
const kSoundDeadlineMs = 1000;
// A device whose clock has stood this long is not playing, whatever its
// state says (one opening its output may say it runs for a second first).
const kStalledMs = 150;

class PageSound {
  constructor() {
    this.context = null;
    this.sink = null;        // the worklet node or the script processor's queue
    this.pending = new Float32Array(16384);  // interleaved values not yet sent, two a frame
    this.pendingValues = 0;
    this.scriptNode = null;
    this.gain = null;
    this.analyser = null;
    this.report = { underruns: 0, queued: 0, sounding: false };
    this.onChange = () => {};
    this.startedAt = null;   // performance.now() of the click
    this.firstSoundMs = null;
    this.deadlinePassed = false;
    this.lastTime = undefined;  // the device's clock when last looked at
    this.lastMoved = -Infinity; // performance.now() when it last moved
    // performance.now() of each step, for the tests' figures: the context
    // made, the sink ready, the context's state running ("resumed"), its
    // clock moving ("running").
    this.timings = {};
    this.prepared = this.prepare();
  }

  // The context, the graph and the worklet, before anyone clicks: a
  // context made without a gesture waits suspended until start().
  async prepare() {
    try {
      this.context = new AudioContext({ latencyHint: 'interactive' });
      this.context.onstatechange = () => this.changed(this.context.state === 'running' ? 'resumed' : null);
      this.timings.context = performance.now();
      if (this.context.state === 'running') this.timings.resumed = this.timings.context;
      this.analyser = this.context.createAnalyser();
      this.gain = this.context.createGain();
      this.analyser.connect(this.gain).connect(this.context.destination);
      if (this.context.audioWorklet) {
        const url = URL.createObjectURL(new Blob([soundWorkletSource()], { type: 'text/javascript' }));
        await this.context.audioWorklet.addModule(url);
        URL.revokeObjectURL(url);
        const node = new AudioWorkletNode(this.context, 'beatflash-sound', { outputChannelCount: [2] });
        node.port.onmessage = (e) => this.noteReport(e.data);
        node.connect(this.analyser);
        this.sink = node;
      } else {
        const queue = new SoundQueue(this.context.sampleRate);
        const node = this.context.createScriptProcessor(1024, 0, 2);
        node.onaudioprocess = (e) => {
          queue.fill(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
          this.noteReport({ underruns: queue.underruns, queued: queue.queued, sounding: queue.sounding });
        };
        node.connect(this.analyser);
        this.sink = queue;
        this.scriptNode = node;
      }
      this.timings.sink = performance.now();
      this.changed('sink');
    } catch (e) {
      console.warn('beatflash: no sound:', e);
      this.sink = null;
    }
  }

  // The frame rate the show mixes at: the device's, or a usual one.
  get rate() {
    return this.context ? this.context.sampleRate : 48000;
  }

  // True while sound goes out: the sink is there, the device runs and its
  // clock moves.
  get running() {
    if (!this.sink || this.context.state !== 'running') return false;
    const now = performance.now();
    const time = this.context.currentTime;
    if (time !== this.lastTime) {
      if (this.lastTime !== undefined) this.lastMoved = now;
      this.lastTime = time;
    }
    const moving = now - this.lastMoved < kStalledMs;
    if (moving && !('running' in this.timings)) this.timings.running = now;
    return moving;
  }

  // True once the deadline has passed without the sound running.
  get missing() {
    return this.deadlinePassed && !this.running;
  }

  // At the click (a gesture, so the browser lets the sound start).
  start(onChange) {
    this.onChange = onChange;
    if (this.startedAt !== null) return;
    this.startedAt = performance.now();
    if (this.context) this.context.resume().catch((e) => console.warn('beatflash: no sound:', e));
    setTimeout(() => {
      this.deadlinePassed = true;
      this.onChange();
    }, kSoundDeadlineMs);
  }

  // Notes the step reached (for the figures) and tells the page.
  changed(step) {
    if (step && !(step in this.timings)) this.timings[step] = performance.now();
    this.onChange();
  }

  noteReport(report) {
    this.report = report;
    if (report.sounding && this.firstSoundMs === null && this.startedAt !== null) {
      this.firstSoundMs = performance.now() - this.startedAt;
    }
  }

  // The device's own delay from the queue to the speaker, in seconds.
  get outputDelay() {
    return this.running ? this.context.outputLatency || this.context.baseLatency || 0 : 0;
  }

  // Sound made while the device does not run is dropped: queued, it would
  // come late once the device starts.
  // Blocks are gathered and sent together when the show hands control
  // back to the browser (send()): one message then, rather than one for
  // each of the hundreds of small blocks the card mixes a second.
  play(frames) {
    if (!this.running) return;
    if (this.pendingValues + frames.length > this.pending.length) {
      const bigger = new Float32Array(Math.max(2 * this.pending.length, this.pendingValues + frames.length));
      bigger.set(this.pending.subarray(0, this.pendingValues));
      this.pending = bigger;
    }
    this.pending.set(frames, this.pendingValues);  // (the heap view is reused)
    this.pendingValues += frames.length;
  }

  send() {
    if (this.pendingValues === 0) return;
    const block = this.pending.slice(0, this.pendingValues);
    this.pendingValues = 0;
    if (!this.sink) return;
    if (this.sink.port) this.sink.port.postMessage(block, [block.buffer]);
    else this.sink.push(block);
  }

  clear() {
    this.pendingValues = 0;
    if (!this.sink) return;
    if (this.sink.port) this.sink.port.postMessage('clear');
    else this.sink.clear();
  }

  // Paused: the queue keeps what it has, sample for sample.
  hold(held) {
    if (!this.sink) return;
    if (this.sink.port) this.sink.port.postMessage(held ? 'hold' : 'go');
    else this.sink.held = held;
  }

  // The playback gain (1: as the card puts it out).
  setGain(gain) {
    if (this.gain) this.gain.gain.value = gain;
  }

  // The level of what reaches the graph's output, as a root mean square.
  level() {
    if (!this.analyser) return 0;
    const data = new Float32Array(this.analyser.fftSize);
    this.analyser.getFloatTimeDomainData(data);
    let sum = 0;
    for (const v of data) sum += v * v;
    return Math.sqrt(sum / data.length);
  }
}
