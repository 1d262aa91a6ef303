// Processor time of the page in headless Chromium over a stretch of the
// show, from /proc, by Chromium process kind (renderer, GPU, audio,
// browser, the rest), as a share of one core.
//   node web/bench/page_cpu.mjs SITE_DIR [SECONDS] [PORT] [SETTINGS]
// SETTINGS: more of the address's settings ("look=pixel").
// (web/bench/page_cpu.sh runs it with a null-sink sound device.)
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

import { Browser, sleep } from '../../tests/web/browser.mjs';
import { processesUnder, readStat } from '../../tests/web/processes.mjs';

const [site, secondsArg, portArg, settings] = process.argv.slice(2);
if (!site) {
  console.error('usage: page_cpu.mjs SITE_DIR [SECONDS] [PORT] [SETTINGS]');
  process.exit(2);
}
const seconds = Number(secondsArg || 30);
const port = Number(portArg || 9250);

// Processor seconds so far of every process under `root`, by kind, and of
// each of their threads by kind and thread name ("renderer CrRendererMain").
function cpuByKind(root) {
  const totals = {}, threads = {};
  for (const [pid, p] of processesUnder(root)) {
    let kind = 'browser';
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      kind = /--type=([\w-]+)/.exec(cmdline)?.[1] ?? 'browser';
      if (kind === 'utility' && cmdline.includes('AudioService')) kind = 'audio';
      if (kind === 'gpu-process') kind = 'gpu';
    } catch { continue; /* gone */ }
    totals[kind] = (totals[kind] || 0) + p.cpu;
    let tids = [];
    try { tids = readdirSync(`/proc/${pid}/task`); } catch { /* gone */ }
    for (const tid of tids) {
      try {
        const t = readStat(`/proc/${pid}/task/${tid}/stat`);
        // Pool threads are numbered: counted together.
        const name = `${kind} ${t.name.replace(/\d+$/, '')}`;
        threads[name] = (threads[name] || 0) + t.cpu;
      } catch { /* gone */ }
    }
  }
  return { totals, threads };
}

const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site], { stdio: 'ignore' });
try {
  await sleep(1000);
  const browser = await Browser.launch({ engine: 'chromium', port: port + 1, width: 1280, height: 720 });
  await browser.setViewport(1280, 720);
  await browser.open(`http://127.0.0.1:${port}/index.html?clock=12:00:00${settings ? '&' + settings : ''}`);
  await browser.waitFor("window.beatflash && beatflash.state === 'cover'", 20000, 'the cover');
  await browser.click(640, 360);
  await browser.waitFor("beatflash.state === 'playing' && beatflash.showSeconds > 1", 20000, 'the show');
  const before = cpuByKind(browser.pid);
  const startShow = await browser.eval('beatflash.showSeconds');
  const start = Date.now();
  await sleep(seconds * 1000);
  const wall = (Date.now() - start) / 1000;
  const after = cpuByKind(browser.pid);
  const played = (await browser.eval('beatflash.showSeconds')) - startShow;
  const sound = await browser.eval('beatflash.sound.running');
  await browser.close();
  let total = 0;
  const parts = [];
  for (const kind of Object.keys(after.totals).sort()) {
    const used = after.totals[kind] - (before.totals[kind] || 0);
    total += used;
    parts.push(`${kind} ${used.toFixed(2)} s`);
  }
  console.log(`page in Chromium, ${played.toFixed(1)} s of show in ${wall.toFixed(1)} s, sound ${sound ? 'on' : 'off'}: ` +
    `${parts.join(', ')}; all ${total.toFixed(2)} s = ${(100 * total / wall).toFixed(1)}% of a core`);
  // The threads that used a percent of a core or more, busiest first.
  const busy = Object.keys(after.threads).map((name) => [name, after.threads[name] - (before.threads[name] || 0)])
    .filter(([, used]) => used / wall >= 0.01).sort((a, b) => b[1] - a[1]);
  console.log('  threads: ' + busy.map(([name, used]) => `${name} ${(100 * used / wall).toFixed(1)}%`).join(', '));
} finally {
  server.kill();
}
