#!/usr/bin/env python3
"""Checks a run's --report file: exit code 0 and a complete summary.
Usage: check-report.py REPORT [--to-the-end] [--music-loaded]
  --to-the-end   every part of the sequence started and finished
  --music-loaded the module was loaded and notes were played
Prints what is wrong and exits 1, or exits 0 quietly."""
import json
import sys

def problems(path, to_end, music_loaded):
    try:
        with open(path) as f:
            r = json.load(f)
    except (OSError, ValueError) as e:
        return [f"no readable report: {e}"]
    out = []
    if r.get("exit_code") != 0:
        out.append(f"exit_code {r.get('exit_code')}")
    for key in ("show_seconds", "parts", "music", "gf1", "timer"):
        if key not in r:
            out.append(f"no '{key}'")
    parts = r.get("parts") or []
    if not parts:
        out.append("no parts")
    for p in parts:
        if not {"name", "start", "end"} <= p.keys():
            out.append(f"part without name, start or end: {p}")
    if to_end:
        unfinished = [p.get("name") for p in parts if not p.get("complete")]
        if unfinished:
            out.append(f"parts not finished: {unfinished}")
    if music_loaded:
        m = r.get("music") or {}
        if not m.get("module_loaded"):
            out.append("module not loaded")
        elif not m.get("notes_started"):
            out.append("no notes played")
    return out

if __name__ == "__main__":
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    found = problems(args[0], "--to-the-end" in args, "--music-loaded" in args)
    for p in found:
        print(f"{args[0]}: {p}")
    sys.exit(1 if found else 0)
