#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lists the places where GCC's vectoriser turns a rounding to float and back into a pair of
vector conversions, (vector double)(vector float) x. GCC 12 folds that pair away after the
vectoriser has made it (its value-numbering pass takes the two conversions for a no-op), so
the value keeps its double bits although the source rounds it to float: the sound then
differs from what the arithmetic says. Scalar code keeps the rounding; only code the
vectoriser packs two or more lanes of is hit.

Usage: tools/find-dropped-roundings.py [BUILD_DIR] [PATH_PREFIX...]
  BUILD_DIR    a configured build with compile_commands.json (default build/release)
  PATH_PREFIX  source folders to scan (default: every src/ layer but the Qt windows)
Each source file is compiled once more with the build's own flags and the vectoriser's
reports; nothing in the build folder changes. Prints file:line of each place and exits 1 if
there is any, so it can guard a build.
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP = ("src/ui/", "src/editors/", "src/app/")

NEW_STMT = re.compile(r"add new stmt: (\S+) = \(vector\((\d+)\) (float|double)\) (\S+);")
STARTING = re.compile(r"^(\S+?):(\d+):\d+: note:\s+------>vectorizing (?:SLP node starting from|statement): (.*)$")


def scan_dump(text):
    """Places in one vectoriser dump where a float vector made from doubles is widened again."""
    narrowed = set()
    places = []
    where = None
    for line in text.splitlines():
        m = STARTING.match(line)
        if m:
            where = (m.group(1), int(m.group(2)), m.group(3))
        m = NEW_STMT.search(line)
        if not m:
            continue
        result, _, kind, operand = m.groups()
        if kind == "float":
            narrowed.add(result)
        elif operand in narrowed and where:
            places.append(where)
    return places


def scan_file(entry, dump_root):
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    out = [a for a in args]
    # Drop the object output; compile to assembly nowhere, with the vectoriser's reports.
    if "-o" in out:
        i = out.index("-o")
        del out[i:i + 2]
    base = os.path.join(dump_root, str(abs(hash(entry["file"]))))
    os.makedirs(base, exist_ok=True)
    out = [a if a != "-c" else "-S" for a in out]
    out += ["-o", os.devnull, "-fdump-tree-vect-details", "-fdump-tree-slp-details",
            "-dumpdir", base + "/"]
    res = subprocess.run(out, cwd=entry["directory"], capture_output=True, text=True)
    if res.returncode != 0:
        return entry["file"], None, res.stderr[-2000:]
    places = []
    for name in os.listdir(base):
        if re.search(r"\.(vect|slp\d)$", name):
            with open(os.path.join(base, name), errors="replace") as f:
                places += scan_dump(f.read())
    return entry["file"], sorted(set(places)), ""


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release")
    prefixes = [os.path.join(ROOT, p) for p in sys.argv[2:]] or [os.path.join(ROOT, "src")]
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    chosen = [e for e in entries
              if any(e["file"].startswith(p) for p in prefixes)
              and not any(os.path.relpath(e["file"], ROOT).startswith(s) for s in SKIP)]
    found = 0
    with tempfile.TemporaryDirectory() as dumps, ThreadPoolExecutor(int(os.environ.get("JOBS", "2"))) as pool:
        for path, places, error in pool.map(lambda e: scan_file(e, dumps), chosen):
            if places is None:
                print(f"{os.path.relpath(path, ROOT)}: could not be compiled\n{error}", file=sys.stderr)
                return 2
            for file, line, stmt in places:
                found += 1
                print(f"{os.path.relpath(os.path.join(os.path.dirname(path), file), ROOT) if not os.path.isabs(file) else os.path.relpath(file, ROOT)}:{line}: rounding to float dropped: {stmt}", flush=True)
    print(f"{len(chosen)} files scanned, {found} places", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
