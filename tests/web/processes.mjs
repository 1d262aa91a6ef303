// A browser's processes from /proc, for the page test's and the page
// bench's processor figures.
import { readdirSync, readFileSync } from 'node:fs';

const kTicks = 100;  // clock ticks a second in /proc/PID/stat

// A /proc stat line (of a process or a thread): its name, its parent and
// its processor seconds so far.
export function readStat(path) {
  const stat = readFileSync(path, 'utf8');
  const close = stat.lastIndexOf(')');
  const rest = stat.slice(close + 2).split(' ');
  return { name: stat.slice(stat.indexOf('(') + 1, close), ppid: Number(rest[1]), cpu: (Number(rest[11]) + Number(rest[12])) / kTicks };
}

// Every process under `rootPid`, itself included: pid -> readStat's fields.
export function processesUnder(rootPid) {
  const all = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      all.set(Number(pid), readStat(`/proc/${pid}/stat`));
    } catch { /* gone */ }
  }
  const under = (pid) => {
    for (let p = pid; p > 1; p = all.get(p)?.ppid ?? 0) if (p === rootPid) return true;
    return false;
  };
  return new Map([...all].filter(([pid]) => under(pid)));
}
