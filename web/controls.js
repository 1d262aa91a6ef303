// The control bar, the help, the line over the picture and touch, as HTML
// a keyboard reaches and a screen reader names. What each control does,
// when the bar shows, and every text are the player core's (it sends them
// through Module.page.setBar, setChapters and setOverlay); this side only
// draws them and turns the pointer, fingers and buttons into the core's
// inputs. Appended to emscripten's output after sound.js (--post-js).
'use strict';

// Two taps closer than this are a double tap.
const kDoubleTapMs = 350;
// The pointer is reported to the show at most this often.
const kPointerEveryMs = 100;
// A part start's mark answers the pointer this far away (a fraction of the bar).
const kChapterReach = 0.015;

// Buttons of the bar and the key of the core's table each one presses.
const kBarButtons = { play: 'Space', mute: 'KeyM', softer: 'ArrowDown', louder: 'ArrowUp', full: 'KeyF', helpButton: 'F1', end: 'Escape',
  'inside-button': 'Tab', look: 'KeyL' };
// Pointer inputs as src/web/main.cpp's bf_pointer numbers them.
const kPointer = { moved: 0, seekBar: 1, hideBar: 2, copyLink: 3 };

class PageControls {
  constructor(page) {
    this.page = page;
    this.bar = document.getElementById('bar');
    this.seek = document.getElementById('seek');
    this.played = document.getElementById('played');
    this.marks = document.getElementById('marks');
    this.hoverLabel = document.getElementById('hover-label');
    this.line = document.getElementById('line');
    this.help = document.getElementById('help');
    this.shown = { opacity: 0, paused: false, help: false };
    this.drawn = false;       // the bar has been drawn once
    this.lastPointerMs = -Infinity;
    this.lastTap = null;      // { at, third } of the last tap on the picture
    this.dragging = false;
    this.fullScreenAsked = false;
    this.copiedLink = null;   // the last link put on the clipboard
  }

  // --- from the core -------------------------------------------------------
  setBar(b) {
    const wasHidden = this.shown.opacity === 0;
    this.shown = b;
    if (b.help !== !this.help.hidden) this.help.hidden = !b.help;
    // A hidden bar is not redrawn as the time moves on (that would cost a
    // style pass a tenth of a second); it is when it shows again.
    if (wasHidden && b.opacity === 0 && this.drawn) return;
    this.drawn = true;
    this.bar.style.opacity = String(b.opacity);
    this.bar.classList.toggle('gone', b.opacity === 0);
    document.body.classList.toggle('bar-shown', b.opacity > 0);
    this.played.style.width = (b.fraction * 100).toFixed(2) + '%';
    this.seek.setAttribute('aria-valuenow', b.seconds.toFixed(1));
    this.seek.setAttribute('aria-valuemax', b.total.toFixed(1));
    const valueText = b.partText ? `${b.timeText}, part ${b.partText}` : b.timeText;
    this.seek.setAttribute('aria-valuetext', valueText);
    this.setText('time', b.timeText);
    this.setText('part', b.partText);
    this.setButton('play', b.paused ? '\u25b6' : '\u2016', b.paused ? 'play' : 'pause');
    this.setButton('mute', b.muted ? 'no sound' : 'sound', b.muted ? 'sound on' : 'mute');
    this.setText('volume', b.volumeText);
    this.setButton('full', b.fullScreen ? 'window' : 'full screen', b.fullScreen ? 'leave full screen' : 'full screen');
    document.getElementById('helpButton').setAttribute('aria-pressed', String(b.help));
  }

  setText(id, text) {
    const element = document.getElementById(id);
    if (element.textContent !== text) element.textContent = text;
  }

  setButton(id, text, label) {
    const button = document.getElementById(id);
    if (button.textContent !== text) button.textContent = text;
    if (button.getAttribute('aria-label') !== label) button.setAttribute('aria-label', label);
  }

  setChapters(lines) {
    this.marks.textContent = '';
    this.chapters = [];
    for (const line of lines.split('\n').filter((l) => l)) {
      const tab = line.indexOf('\t');
      const mark = document.createElement('span');
      mark.className = 'mark';
      mark.style.left = (Number(line.slice(0, tab)) * 100).toFixed(2) + '%';
      mark.title = line.slice(tab + 1);
      this.marks.appendChild(mark);
      this.chapters.push(mark.title);
    }
  }

  setOverlay(text, opacity) {
    if (this.line.textContent !== text) this.line.textContent = text;
    this.line.style.opacity = String(text ? opacity : 0);
  }

  // --- to the core -----------------------------------------------------------
  pointer(kind, value = 0, released = false) {
    if (!this.page.running) return;
    Module._bf_pointer(kind, value, released ? 1 : 0);
  }

  pointerMoved() {
    const now = performance.now();
    if (now - this.lastPointerMs < kPointerEveryMs) return;
    this.lastPointerMs = now;
    this.pointer(kPointer.moved);
  }

  // Where on the seek bar a pointer event is, 0..1.
  fractionAt(e) {
    const box = this.seek.getBoundingClientRect();
    return Math.min(1, Math.max(0, (e.clientX - box.left) / box.width));
  }

  onSeekDown(e) {
    e.preventDefault();
    e.stopPropagation();
    this.seek.setPointerCapture(e.pointerId);
    this.dragging = true;
    this.pointer(kPointer.seekBar, this.fractionAt(e));
  }

  onSeekMove(e) {
    if (this.dragging) {
      this.pointer(kPointer.seekBar, this.fractionAt(e));
      return;
    }
    const label = UTF8ToString(Module._bf_chapter_near(this.fractionAt(e), kChapterReach));
    this.hoverLabel.hidden = !label;
    if (label) {
      this.hoverLabel.textContent = label;
      const box = this.seek.getBoundingClientRect();
      this.hoverLabel.style.left = (e.clientX - box.left) + 'px';
    }
  }

  onSeekUp(e) {
    if (!this.dragging) return;
    e.stopPropagation();
    this.dragging = false;
    this.pointer(kPointer.seekBar, this.fractionAt(e), true);
  }

  // A tap (a finger) on the picture: the bar on or off; a second tap soon
  // after in the left or right third: 10 s back or on.
  onPictureTap(e) {
    const third = Math.min(2, Math.floor(3 * e.clientX / innerWidth));
    const now = performance.now();
    const double = this.lastTap && now - this.lastTap.at < kDoubleTapMs && this.lastTap.third === third && third !== 1;
    this.lastTap = double ? null : { at: now, third };
    if (double) {
      this.page.press(third === 0 ? 'ArrowLeft' : 'ArrowRight');
      this.pointer(kPointer.moved);
    } else if (this.shown.opacity > 0) {
      this.pointer(kPointer.hideBar);  // (the core keeps it while paused)
    } else {
      this.pointer(kPointer.moved);
    }
  }

  // --- the browser's side of the controls ----------------------------------
  // Asked by the core: returns the state the page is going to.
  setFullScreen(on) {
    const root = document.documentElement;
    if (on && !document.fullscreenElement) {
      if (!document.fullscreenEnabled) return (this.fullScreenAsked = false);
      root.requestFullscreen().then(() => {
        // With the keyboard locked Esc still reaches the show (held down, it
        // leaves the whole screen); without a lock the browser takes the first.
        const locked = navigator.keyboard && navigator.keyboard.lock ? navigator.keyboard.lock(['Escape']) : Promise.reject();
        locked.catch(() => this.page.tell('Esc leaves full screen; Esc again ends'));
        // A phone turned on its side fills its screen with the picture.
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
      }).catch(() => this.fullScreenChanged());
      return (this.fullScreenAsked = true);
    }
    if (!on && document.fullscreenElement) document.exitFullscreen().catch(() => {});
    return (this.fullScreenAsked = on && !!document.fullscreenElement);
  }

  // The browser went in or out by itself (its own Esc, a refusal): the
  // core is told, so that its state and its line follow.
  fullScreenChanged() {
    const now = !!document.fullscreenElement;
    if (now !== this.fullScreenAsked) this.page.press('KeyF');
  }

  savePicture(name) {
    const link = document.createElement('a');
    link.download = name;
    this.page.putRaw();
    link.href = this.page.canvas.toDataURL('image/png');
    link.click();
    return true;
  }

  copyLink(query) {
    const url = location.origin + location.pathname + query;
    // A hidden text copied at once; the asynchronous clipboard where that is refused.
    const text = document.createElement('textarea');
    text.value = url;
    text.setAttribute('readonly', '');
    text.style.position = 'fixed';
    text.style.opacity = '0';
    document.body.appendChild(text);
    text.select();
    let copied = false;
    try { copied = document.execCommand('copy'); } catch (e) { /* refused */ }
    text.remove();
    if (!copied && navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(url).catch(() => {});
      copied = true;
    }
    if (copied) this.copiedLink = url;
    return copied;
  }

  showHelpTable() {
    const table = document.getElementById('help-keys');
    for (const line of UTF8ToString(Module._bf_help()).split('\n').filter((l) => l)) {
      const cells = line.split('\t');
      const row = table.insertRow();
      row.insertCell().textContent = cells[0];
      row.insertCell().textContent = cells[1];
    }
  }

  listen() {
    this.showHelpTable();
    // (No destructuring: emscripten's JavaScript minifier drops it.)
    Object.keys(kBarButtons).forEach((id) => {
      document.getElementById(id).addEventListener('click', (e) => {
        e.stopPropagation();
        this.page.press(kBarButtons[id]);
        this.pointer(kPointer.moved);
      });
    });
    document.getElementById('link').addEventListener('click', (e) => {
      e.stopPropagation();
      this.pointer(kPointer.copyLink);
    });
    this.seek.addEventListener('pointerdown', (e) => this.onSeekDown(e));
    this.seek.addEventListener('pointermove', (e) => this.onSeekMove(e));
    this.seek.addEventListener('pointerup', (e) => this.onSeekUp(e));
    this.seek.addEventListener('pointercancel', (e) => this.onSeekUp(e));
    this.seek.addEventListener('pointerleave', () => { this.hoverLabel.hidden = true; });
    this.bar.addEventListener('pointerup', (e) => e.stopPropagation());
    // The help goes with a press anywhere on it.
    this.help.addEventListener('click', () => this.page.press('F1'));
    addEventListener('pointermove', (e) => { if (e.pointerType === 'mouse') this.pointerMoved(); });
    addEventListener('pointerup', (e) => {
      if (!this.help.hidden) return;
      if (e.pointerType === 'mouse') this.pointerMoved();
      else this.onPictureTap(e);
    });
    // A keyboard moving through the buttons shows the bar.
    this.bar.addEventListener('focusin', () => this.pointer(kPointer.moved));
    document.addEventListener('fullscreenchange', () => this.fullScreenChanged());
  }
}
