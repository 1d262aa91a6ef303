// Debian's Chromium (DevTools protocol) or Firefox ESR (WebDriver BiDi),
// headless, through puppeteer-core: opens pages, evaluates expressions,
// sends trusted input and collects console messages and exceptions.
import puppeteer from 'puppeteer-core';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A host name that is not a secure origin, for the page without audio
// worklets; both browsers resolve it to this machine.
export const kInsecureHost = 'insecure.test';

const kEngines = {
  chromium: (port, width, height) => ({
    browser: 'chrome',
    executablePath: '/usr/bin/chromium',
    headless: true,
    debuggingPort: port,
    args: ['--no-sandbox', '--disable-gpu-sandbox', '--no-first-run', '--no-default-browser-check',
      '--disable-crash-reporter', '--disable-breakpad', `--host-resolver-rules=MAP ${kInsecureHost} 127.0.0.1`,
      '--autoplay-policy=no-user-gesture-required', `--window-size=${width},${height}`],
  }),
  firefox: (port, width, height) => ({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    debuggingPort: port,
    args: [`--width=${width}`, `--height=${height}`],
    extraPrefsFirefox: {
      'media.autoplay.default': 0,             // sound may start without a click, as in Chromium above
      'media.autoplay.block-webaudio': false,
      'network.dns.localDomains': kInsecureHost,
    },
  }),
};

// Keys that WebDriver BiDi takes by their value rather than puppeteer's
// name (Firefox gives '\uE007' the keypad Enter's code).
const kBidiKeys = { Space: ' ', NumpadEnter: '\uE007' };

// No single command of the tests takes a browser this long: one that does
// has stopped answering. Firefox with a sound device, rarely, does so just
// after a page is opened: its audio server thread waits for ever on a lock
// of the sound server's client library, and the page's main thread with it
// as it makes its AudioContext. page_test.mjs then runs the step again in a
// browser of its own, and ends with kBrowserStoppedAnswering if that keeps
// happening.
const kProtocolTimeoutMs = 20000;
export const kBrowserStoppedAnswering = 3;

export function IsBrowserHang(error) {
  return error?.name === 'ProtocolError' && /timed out/.test(error.message);
}

export class Browser {
  static async launch({ engine, port, width = 1024, height = 768 }) {
    if (!kEngines[engine]) throw new Error(`no browser engine '${engine}' (chromium or firefox)`);
    const b = new Browser(engine, { port, width, height });
    await b.start();
    return b;
  }

  constructor(engine, options) {
    this.engine = engine;
    this.options = options;
    this.console = [];
  }

  async start() {
    const { port, width, height } = this.options;
    this.browser = await puppeteer.launch({ ...kEngines[this.engine](port, width, height), defaultViewport: null, protocolTimeout: kProtocolTimeoutMs });
    // However this process ends, the browser ends with it.
    const pid = this.pid = this.browser.process().pid;
    process.on('exit', () => {
      try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
    });
    [this.page] = await this.browser.pages();
    this.console = [];
    this.page.on('console', (m) => this.console.push({ type: m.type(), text: m.text() }));
    this.page.on('pageerror', (e) => this.console.push({ type: 'exception', text: e.message || String(e) }));
  }

  // The browser ended and a new one, with a profile of its own, in its place.
  async restart() {
    await this.close();
    await this.start();
  }

  async open(url) {
    this.console = [];
    await this.page.goto(url, { waitUntil: 'load' });
  }

  eval(expression) {
    return this.page.evaluate(expression);
  }

  // Polls `expression` until it is truthy; returns its value.
  async waitFor(expression, timeoutMs, what = expression) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.eval(expression);
      if (v) return v;
      if (Date.now() > until) throw new Error(`${this.engine}: timed out after ${timeoutMs} ms waiting for ${what}`);
      await sleep(50);
    }
  }

  click(x, y) {
    return this.page.mouse.click(x, y);
  }

  // `key` as puppeteer names it: 'ArrowRight', 'Space', 'NumpadEnter', 'KeyF'.
  key(key) {
    return this.page.keyboard.press(this.engine === 'firefox' ? kBidiKeys[key] || key : key);
  }

  // `touch`: a phone's screen (touch events, no mouse hover).
  setViewport(width, height, touch = false) {
    return this.page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch });
  }

  move(x, y) {
    return this.page.mouse.move(x, y);
  }

  tap(x, y) {
    return this.page.touchscreen.tap(x, y);
  }

  // A finger put down at (x, y), moved to (toX, y) in `steps`, lifted.
  async swipe(x, y, toX, steps = 5) {
    await this.page.touchscreen.touchStart(x, y);
    for (let i = 1; i <= steps; i++) await this.page.touchscreen.touchMove(x + (toX - x) * i / steps, y);
    await this.page.touchscreen.touchEnd();
  }

  async screenshot() {
    return Buffer.from(await this.page.screenshot({ type: 'png' }));
  }

  async close() {
    try {
      await this.browser.close();
    } catch {
      try { process.kill(this.pid, 'SIGKILL'); } catch { /* already gone */ }
    }
  }
}

export { sleep };
