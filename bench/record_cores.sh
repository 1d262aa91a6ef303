#!/usr/bin/env bash
# --record on 2, 4 and all cores (taskset), cut into stretches encoded side
# by side as the cores allow, against a single encoder on the same run
# (BEATFLASH_TEST_STRETCHES=1) on the same cores: host time, speed against
# real time, cores kept busy (CPU time over host time), the peak memory of
# every process of the recording together and of its encoders (sampled
# every 50 ms), and ffmpeg's own CPU time, so that the ratio of the whole
# recording's cost to the encoders' is a figure. UNTIL=T records only up to
# show time T; SIZE=WxH another picture size; CORES="N ..." other core
# counts; RUNS=stretches or RUNS=single only one of the two; KEEP_VIDEOS=DIR
# keeps the videos there (to compare the joins); FIRST_CORE=N takes the
# cores from N on (0 by default).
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
keep = os.environ.get("KEEP_VIDEOS")
runs = os.environ.get("RUNS", "stretches single").split()
first_core = int(os.environ.get("FIRST_CORE", "0"))

def pss_kib(pid):
    """The proportional set size: shared pages (ffmpeg's libraries, say)
    counted once over the processes that share them."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0

def tree_memory_kib(root):
    """The memory of `root` and everything it started, and of the encoders
    (ffmpeg) among them, in KiB: resident (each process's shared pages
    counted in each) and proportional (counted once)."""
    children, rss, encoder = {}, {}, set()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(pid))
            exe = os.readlink(f"/proc/{pid}/exe")
            if exe == real_ffmpeg:
                encoder.add(int(pid))
            # The shims that time each ffmpeg are the bench's, not the recording's.
            if not os.path.basename(exe).startswith("python"):
                rss[int(pid)] = int(fields[21]) * os.sysconf("SC_PAGE_SIZE") // 1024
        except (OSError, IndexError, ValueError):
            pass
    total = [0, 0, 0, 0]  # all rss, encoders rss, all pss, encoders pss
    todo = [root]
    while todo:
        p = todo.pop()
        pss = pss_kib(p) if p in rss else 0
        total[0] += rss.get(p, 0)
        total[2] += pss
        if p in encoder:
            total[1] += rss.get(p, 0)
            total[3] += pss
        todo.extend(children.get(p, []))
    return total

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
    p = subprocess.Popen(["taskset", "-c", f"{first_core}-{first_core + cores - 1}", exe, *args, "--record", video, "--report", report], env=env)
    peak = [0, 0, 0, 0]
    while p.poll() is None:
        peak = [max(a, b) for a, b in zip(peak, tree_memory_kib(p.pid))]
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
    if keep:
        os.replace(video, os.path.join(keep, name + ".mp4"))
    else:
        os.remove(video)
    return show, wall, cpu, [m / 1024 for m in peak], encoder

real_ffmpeg = os.path.realpath(subprocess.check_output(['sh', '-c', 'command -v ffmpeg'], text=True).strip())
with open(os.path.join(work, "ffmpeg"), "w") as f:
    f.write(f"""#!/usr/bin/env python3
import os, resource, subprocess, sys
code = subprocess.call([{real_ffmpeg!r}] + sys.argv[1:])
u = resource.getrusage(resource.RUSAGE_CHILDREN)
open(os.path.join({work!r}, "ffmpeg_cpu.%d" % os.getpid()), "w").write(str(u.ru_utime + u.ru_stime))
sys.exit(code)
""")
os.chmod(os.path.join(work, "ffmpeg"), 0o755)

print("peak memory in MB: all processes of the recording, and the encoders (ffmpeg) among them; resident")
print("(shared pages counted in every process) and proportional (counted once). CPU s: all processes,")
print("then ffmpeg's alone (the encoders, the sound's and the join) and the ratio of the two.")
print(f"{'cores':>5} {'run':>9} {'host s':>7} {'speed':>7} {'busy':>5} {'all rss':>8} {'enc rss':>8} "
      f"{'all pss':>8} {'enc pss':>8} {'CPU s':>7} {'ffmpeg':>7} {'ratio':>6}")
chosen = [int(c) for c in os.environ.get("CORES", "").split()] or [2, 4, all_cores]
for cores in sorted(set(chosen)):
    if first_core + cores > all_cores:
        continue
    for label, stretches in (("stretches", None), ("single", "1")):
        if label not in runs:
            continue
        show, wall, cpu, peak, encoder = measure(cores, stretches, f"{label}{cores}")
        print(f"{cores:>5} {label:>9} {wall:>7.1f} {show / wall:>6.2f}x {cpu / wall:>5.1f} {peak[0]:>8.0f} {peak[1]:>8.0f} "
              f"{peak[2]:>8.0f} {peak[3]:>8.0f} {cpu:>7.0f} {encoder:>7.0f} {cpu / encoder:>6.2f}", flush=True)
PY
