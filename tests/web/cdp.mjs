// A small client of Chromium's DevTools protocol over node's WebSocket:
// starts the system browser headless, opens pages, evaluates expressions,
// dispatches input and collects console messages and exceptions.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Browser {
  static async launch({ port, chromium = '/usr/bin/chromium', width = 1024, height = 768 }) {
    const profile = mkdtempSync(join(tmpdir(), 'beatflash-chromium-'));
    const child = spawn(chromium, [
      '--headless=new', '--no-sandbox', '--disable-gpu-sandbox', '--no-first-run', '--no-default-browser-check',
      '--disable-crash-reporter', '--disable-breakpad',
      // A host name that is not a secure origin, for the page without audio worklets.
      '--host-resolver-rules=MAP insecure.test 127.0.0.1',
      '--autoplay-policy=no-user-gesture-required', `--remote-debugging-port=${port}`,
      `--user-data-dir=${profile}`, `--window-size=${width},${height}`, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });  // its own process group, ended whole
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    // However this process ends, the browser ends with it.
    process.on('exit', () => {
      try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ }
    });
    const browser = new Browser(child, profile, port);
    for (let i = 0; i < 100; i++) {
      try {
        const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
        const page = targets.find((t) => t.type === 'page');
        if (page) {
          await browser.connect(page.webSocketDebuggerUrl);
          return browser;
        }
      } catch { /* not up yet */ }
      await sleep(100);
    }
    await browser.close();
    throw new Error('chromium did not start: ' + stderr.slice(-2000));
  }

  constructor(child, profile, port) {
    this.child = child;
    this.profile = profile;
    this.port = port;
    this.nextId = 1;
    this.pending = new Map();
    this.console = [];
    this.listeners = [];
  }

  connect(url) {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(url);
      this.ws.onopen = resolve;
      this.ws.onerror = (e) => reject(new Error('DevTools connection failed: ' + e.message));
      this.ws.onmessage = (m) => this.onMessage(JSON.parse(m.data));
    });
  }

  onMessage(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const { resolve, reject } = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.error) reject(new Error(JSON.stringify(msg.error)));
      else resolve(msg.result);
      return;
    }
    if (msg.method === 'Runtime.consoleAPICalled') {
      const text = msg.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      this.console.push({ type: msg.params.type, text });
    } else if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      this.console.push({ type: 'exception', text: d.exception?.description ?? d.text });
    } else if (msg.method === 'Log.entryAdded') {
      this.console.push({ type: msg.params.entry.level, text: msg.params.entry.text + ' ' + (msg.params.entry.url ?? '') });
    }
    for (const l of this.listeners) l(msg);
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  async open(url) {
    await this.send('Runtime.enable');
    await this.send('Log.enable');
    await this.send('Page.enable');
    this.console = [];
    const loaded = new Promise((resolve) => {
      const l = (msg) => {
        if (msg.method === 'Page.loadEventFired') {
          this.listeners = this.listeners.filter((x) => x !== l);
          resolve();
        }
      };
      this.listeners.push(l);
    });
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Polls `expression` until it is truthy; returns its value.
  async waitFor(expression, timeoutMs, what = expression) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.eval(expression);
      if (v) return v;
      if (Date.now() > until) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
      await sleep(50);
    }
  }

  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  async key(code, key, keyCode) {
    await this.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code, key, windowsVirtualKeyCode: keyCode });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key, windowsVirtualKeyCode: keyCode });
  }

  async setViewport(width, height) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  }

  async screenshot() {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(r.data, 'base64');
  }

  async close() {
    try { this.ws?.close(); } catch { /* already closed */ }
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const exited = new Promise((resolve) => this.child.once('exit', resolve));
      process.kill(-this.child.pid, 'SIGKILL');
      await exited;
    }
    // The browser's helpers may still be going away.
    for (let i = 0; ; i++) {
      try {
        rmSync(this.profile, { recursive: true, force: true });
        break;
      } catch (e) {
        if (i === 20) throw e;
        await sleep(100);
      }
    }
  }
}

export { sleep };
