#!/usr/bin/env python3
"""Writes the shared level prefabs (resources/prefabs/*.json), the animation data they use
(resources/anims/*.json) and the level templates resources/Level/lvN.json.

The builders live in levelkit.py; the levels of each theme in levels_<theme>.py (each lists its
level functions in LEVELS). The hint path of a level is not written here: it is recorded from a
real solution (levelcheck --record), and this script keeps the recorded points of an existing level
file when it rewrites it.

Run from the repository root:
    python3 tools/levels/make_levels.py [N ...]           # rewrite the prefabs and the levels
    build/tools/levelcheck/levelcheck --record N          # re-record lvN's hint from its solution
    build/tools/levelcheck/levelcheck [--shots DIR]       # prove every level (CI runs this)
A level whose walls moved needs its hint recorded again: tools/levels/solutions/<theme>.json hold
the waypoints of a real solution for each level (the finger's route; "target" stands for the
target's position).
"""
import importlib
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levelkit import RES, ROOT, dump, find_child, write_prefabs  # noqa: E402

THEMES = ["home", "museum", "park", "bank", "farm", "harbour", "ice", "heist"]


def build_all():
    levels = []
    for theme in THEMES:
        try:
            module = importlib.import_module("levels_" + theme)
        except ModuleNotFoundError as e:
            if e.name != "levels_" + theme:
                raise
            continue
        levels += [make() for make in module.LEVELS]
    numbers = [L.n for L in levels]
    dupes = sorted({n for n in numbers if numbers.count(n) > 1})
    if dupes:
        sys.exit("make_levels: levels defined twice: " + ", ".join(map(str, dupes)))
    return sorted(levels, key=lambda L: L.n)


def main():
    write_prefabs()
    only = set(int(a) for a in sys.argv[1:])
    for L in build_all():
        if only and L.n not in only:
            continue
        root = L.build()
        path = os.path.join(RES, "Level", f"lv{L.n}.json")
        # Keep the recorded hint path of the existing file.
        if os.path.exists(path):
            with open(path) as f:
                old = json.load(f)
            oh = find_child(old, "HintHand")
            if oh and oh.get("children"):
                find_child(root, "HintHand")["children"] = oh["children"]
        dump(path, root)
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
