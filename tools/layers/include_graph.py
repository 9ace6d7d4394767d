#!/usr/bin/env python3
"""The include graph between the layers of src/, and a check that it runs one way.

Usage: include_graph.py [--check] [--verbose] [SRC]

Prints every pair of folders (layer -> layer it includes) with the number of includes. With --check,
exits 1 when an include runs up a layer and is not one of the pairs allowed in ALLOWED_UP below, or
when a file outside engine/ and platform/desktop/ includes SDL, ICU, Box2D or Bullet. The layer
order and the allowed pairs are the ones docs/ARCHITECTURE.md describes; keep the two together.
"""
import os
import re
import sys
from collections import defaultdict

# Lowest first. A layer may include itself and any layer before it.
ORDER = ["engine", "platform", "app/base", "services", "player", "content", "ads", "stage", "ui",
         "app", "dev", "main"]
# Includes that run up a layer on purpose; each has its reason in docs/ARCHITECTURE.md.
ALLOWED_UP = {("content", "stage"), ("ui", "app")}
# Outside libraries that only the runtime and the desktop platform may include.
WRAPPED = re.compile(r'#\s*include\s*<(SDL|unicode/|box2d/|btBullet|BulletCollision|BulletDynamics|LinearMath)')
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')


def layer_of(path):
    parts = path.split("/")
    if len(parts) == 1:
        return "main"
    if parts[0] == "app" and len(parts) > 2 and parts[1] == "base":
        return "app/base"
    return parts[0]


def main(argv):
    check = "--check" in argv
    verbose = "--verbose" in argv
    args = [a for a in argv if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..", "src")
    pairs = defaultdict(list)
    wrapped = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".hpp", ".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            here = layer_of(rel)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if WRAPPED.match(line.strip()) and not (
                            rel.startswith("engine/") or rel.startswith("platform/desktop/")):
                        wrapped.append(f"{rel}:{number}: {line.strip()}")
                    m = INCLUDE.match(line.strip())
                    if not m or not os.path.exists(os.path.join(src, m.group(1))):
                        continue
                    there = layer_of(m.group(1))
                    if there != here:
                        pairs[(here, there)].append(f"{rel}:{number} -> {m.group(1)}")
    bad = []
    for (here, there), where in sorted(pairs.items(), key=lambda kv: (ORDER.index(kv[0][0]), ORDER.index(kv[0][1]))):
        up = ORDER.index(there) > ORDER.index(here)
        mark = ""
        if up:
            mark = "  up, allowed" if (here, there) in ALLOWED_UP else "  UP, NOT ALLOWED"
            if (here, there) not in ALLOWED_UP:
                bad.append((here, there, where))
        print(f"{here:9} -> {there:9} {len(where):3}{mark}")
        if verbose or (check and up and (here, there) not in ALLOWED_UP):
            for w in where:
                print(f"      {w}")
    for w in wrapped:
        print(f"outside library included by a game layer: {w}")
    if check and (bad or wrapped):
        print("include_graph: the layers include upwards; see docs/ARCHITECTURE.md for the way up (LinkTable)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
