#!/usr/bin/env bash
# --record on 2, 4 and all cores (taskset), cut into stretches encoded side
# by side as the cores allow, against a single encoder on the same run
# (BEATFLASH_TEST_STRETCHES=1) on the same cores: host time, speed against
# real time, cores kept busy (CPU time over host time), the peak memory of
# every process of the recording together (sampled every 50 ms), and the
# single run's encoder alone (its ffmpeg's CPU time), so that the ratio of
# the whole recording's cost to the encoder's is a figure. UNTIL=T records
# only up to show time T; SIZE=WxH another picture size; CORES="N ..." other
# core counts.
set -euo pipefail
build=${1:-build}
exe="$(cd "$(dirname "$build/beatflash")" && pwd)/beatflash"
command -v ffmpeg > /dev/null || { echo "record_cores: ffmpeg is not installed; skipped"; exit 0; }
command -v taskset > /dev/null || { echo "record_cores: taskset is not installed; skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
all=$(nproc)
args=(--quiet --clock 12:00:00 --record-size "${SIZE:-1440x1080}")
[ -n "${UNTIL:-}" ] && args+=(--until "$UNTIL")
python3 - "$exe" "$work" "$all" "${args[@]}" <<'PY'
import os, resource, subprocess, sys, time, json

exe, work, all_cores, args = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]

def tree_rss_kib(root):
    """The resident memory of `root` and everything it started, and of the
    encoders (ffmpeg) among them, in KiB."""
    children, rss, encoder = {}, {}, set()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(pid))
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() == "ffmpeg":
                    encoder.add(int(pid))
            rss[int(pid)] = int(fields[21]) * os.sysconf("SC_PAGE_SIZE") // 1024
        except (OSError, IndexError, ValueError):
            pass
    total, encoders, todo = 0, 0, [root]
    while todo:
        p = todo.pop()
        total += rss.get(p, 0)
        encoders += rss.get(p, 0) if p in encoder else 0
        todo.extend(children.get(p, []))
    return total, encoders

def measure(cores, stretches, name):
    env = dict(os.environ)
    if stretches:
        env["BEATFLASH_TEST_STRETCHES"] = stretches
    video = os.path.join(work, name + ".mp4")
    report = os.path.join(work, name + ".json")
    cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    # ffmpeg through a shim that notes its own CPU time: the encoder alone.
    env["PATH"] = work + ":" + env["PATH"]
    p = subprocess.Popen(["taskset", "-c", f"0-{cores - 1}", exe, *args, "--record", video, "--report", report], env=env)
    peak = peak_encoders = 0
    while p.poll() is None:
        total, encoders = tree_rss_kib(p.pid)
        peak, peak_encoders = max(peak, total), max(peak_encoders, encoders)
        time.sleep(0.05)
    wall = time.monotonic() - start
    cpu_after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (cpu_after.ru_utime - cpu_before.ru_utime) + (cpu_after.ru_stime - cpu_before.ru_stime)
    if p.returncode != 0:
        sys.exit(f"record_cores: the recording on {cores} cores failed ({p.returncode})")
    show = json.load(open(report))["show_seconds"]
    encoder = sum(float(open(os.path.join(work, f)).read()) for f in os.listdir(work) if f.startswith("ffmpeg_cpu."))
    for f in os.listdir(work):
        if f.startswith("ffmpeg_cpu."):
            os.remove(os.path.join(work, f))
    os.remove(video)
    return show, wall, cpu, peak / 1024, peak_encoders / 1024, encoder

with open(os.path.join(work, "ffmpeg"), "w") as f:
    f.write(f"""#!/usr/bin/env python3
import os, resource, subprocess, sys
code = subprocess.call([{subprocess.check_output(['sh', '-c', 'command -v ffmpeg'], text=True).strip()!r}] + sys.argv[1:])
u = resource.getrusage(resource.RUSAGE_CHILDREN)
open(os.path.join({work!r}, "ffmpeg_cpu.%d" % os.getpid()), "w").write(str(u.ru_utime + u.ru_stime))
sys.exit(code)
""")
os.chmod(os.path.join(work, "ffmpeg"), 0o755)

print(f"{'cores':>5} {'run':>9} {'host s':>7} {'speed':>7} {'busy':>5} {'peak MB':>8} {'x264 MB':>8} {'CPU s':>7}  single encoder alone")
chosen = [int(c) for c in os.environ.get("CORES", "").split()] or [2, 4, all_cores]
for cores in sorted(set(chosen)):
    if cores > all_cores:
        continue
    for label, stretches in (("stretches", None), ("single", "1")):
        show, wall, cpu, peak, peak_encoders, encoder = measure(cores, stretches, f"{label}{cores}")
        extra = f"  x264 {encoder:.0f} CPU s; whole run / x264 {cpu / encoder:.2f}" if label == "single" else ""
        print(f"{cores:>5} {label:>9} {wall:>7.1f} {show / wall:>6.2f}x {cpu / wall:>5.1f} {peak:>8.0f} {peak_encoders:>8.0f} {cpu:>7.0f}{extra}")
PY
