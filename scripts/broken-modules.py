#!/usr/bin/env python3
"""Broken copies of the modules in the modules folder, each played in the
show: every module truncated at every 1 KB, and copies with random bytes
flipped (a fixed seed, so a run can be repeated). Each run must end with
exit code 0, no sanitizer report and a complete report; the module may load
or be refused (the show then runs without music). Prints the figures.
  scripts/broken-modules.py [--build build-asan] [--flips-per-module 8]
      [--truncated-until 4] [--flipped-until 20] [--seed 1] [--jobs N]"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import random
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import importlib
check = importlib.import_module("check-report")


def copies(modules, flips_per_module, rng):
    for module in modules:
        data = module.read_bytes()
        for cut in range(0, len(data), 1024):
            yield f"{module.stem}_cut{cut}", data[:cut], "truncated"
        for n in range(flips_per_module):
            broken = bytearray(data)
            for _ in range(rng.choice([1, 4, 16, 64, 256])):
                at = rng.randrange(len(broken))
                broken[at] ^= rng.randrange(1, 256)
            yield f"{module.stem}_flip{n}", bytes(broken), "flipped"


def run(build, out, name, data, until):
    music = out / f"{name}.s3m"
    report = out / f"{name}.json"
    music.write_bytes(data)
    p = subprocess.run([str(build / "beatflash"), "--headless", "--quiet", "--music", str(music),
                        "--report", str(report), "--until", str(until)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    problems = check.problems(report, False, False)
    if p.returncode != 0:
        problems.append(f"exit {p.returncode}")
    if "Sanitizer" in p.stderr or "runtime error" in p.stderr:
        problems.append("sanitizer: " + p.stderr[:2000])
    loaded = False
    if not problems:
        loaded = bool(json.loads(report.read_text()).get("music", {}).get("module_loaded"))
        music.unlink()
        report.unlink()
    return name, problems, loaded


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--build", default="build-asan")
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "modules")
    a.add_argument("--modules", default=os.environ.get("BEATFLASH_MODULES_DIR") or os.path.normpath(beside))
    a.add_argument("--flips-per-module", type=int, default=8)
    a.add_argument("--truncated-until", type=float, default=4)
    a.add_argument("--flipped-until", type=float, default=20)
    a.add_argument("--seed", type=int, default=1)
    a.add_argument("--jobs", type=int, default=os.cpu_count())
    args = a.parse_args()
    modules = sorted(pathlib.Path(args.modules).glob("*.s3m"))
    if not modules:
        print(f"broken-modules: no modules in {args.modules}; nothing to do")
        return 0
    build = pathlib.Path(args.build)
    out = build / "broken-modules"
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(args.seed)
    figures = {"truncated": [0, 0, 0], "flipped": [0, 0, 0]}  # runs, music loaded, failed
    failures = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        jobs = {}
        for name, data, kind in copies(modules, args.flips_per_module, rng):
            until = args.truncated_until if kind == "truncated" else args.flipped_until
            jobs[pool.submit(run, build, out, name, data, until)] = kind
        for job in concurrent.futures.as_completed(jobs):
            kind = jobs[job]
            name, problems, loaded = job.result()
            figures[kind][0] += 1
            figures[kind][1] += loaded
            if problems:
                figures[kind][2] += 1
                failures.append((name, problems))
    for name, problems in sorted(failures):
        print(f"FAIL {name}: {'; '.join(problems)}  (kept in {out})")
    for kind, (runs, loaded, failed) in figures.items():
        print(f"{kind}: {runs} copies of {len(modules)} modules, {loaded} played with music, "
              f"{runs - loaded - failed} ran without, {failed} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
