#!/usr/bin/env python3
"""Writes the run, ride and jump levels of the flat series: the runner's and
the platformer character's skeletons (drawn on the sword hero's bones in their
own colours), the platformer's animator, the kits' templates and the levels
Level17Final.. (runner), Level21Final.. (rider) and Level28Final.. (platformer).

    python3 tools/gen_ride.py            # write everything
    python3 tools/gen_ride.py --check    # fail if the files on disk differ

Standard library only. Uses the page and button helpers of gen_menus.py so the
levels' pages look like the rest of the flat series.
"""

import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_menus as base  # noqa: E402

ROOT = base.ROOT
MANIFEST = "tools/ride_generated.txt"

files = {}  # path relative to ROOT -> bytes


def put_json(rel, data, compact=False):
    if compact:
        files[rel] = (json.dumps(data, separators=(",", ":"), ensure_ascii=False) + "\n").encode("utf-8")
    else:
        files[rel] = (json.dumps(data, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def put_scene(name, objects):
    lines = ['{"name": %s, "objects": [' % json.dumps(name)]
    for i, o in enumerate(objects):
        lines.append(" " + json.dumps(o, ensure_ascii=False) + ("," if i + 1 < len(objects) else ""))
    lines.append("]}")
    files["content/scenes/%s.json" % name] = ("\n".join(lines) + "\n").encode("utf-8")


# ---------------------------------------------------------------- skeletons and the animator

def raje():
    with open(os.path.join(ROOT, "content", "skeletons", "raje.json")) as f:
        return json.load(f)


def recoloured(src, colours, drop_bones=("sword",)):
    shapes = []
    for s in src["shapes"]:
        if s.get("bone") in drop_bones:
            continue
        s = dict(s)
        if "color" in s:
            s["color"] = colours.get(s["color"], s["color"])
        shapes.append(s)
    return shapes


def without(anim, bones=("sword",)):
    a = copy.deepcopy(anim)
    for b in bones:
        a["bones"].pop(b, None)
    return a


def idle_animation():
    """A standing breath: the torso and arms sway a little."""
    def keys(values):
        return [{"time": round(i * 0.4, 3), "rotation": v} for i, v in enumerate(values)]
    return {"duration": 1.6, "bones": {
        "torso": keys([0, 2, 0, -1, 0]), "head": keys([0, -2, 0, 1, 0]),
        "armF": keys([-8, -4, -8, -10, -8]), "armB": keys([8, 10, 8, 4, 8]),
        "thighF": keys([4, 4, 4, 4, 4]), "thighB": keys([-4, -4, -4, -4, -4])}}


def fall_animation(jump):
    """The last pose of the jump held, arms up: the way down."""
    a = {"duration": 0.4, "bones": {}}
    for bone, ks in jump["bones"].items():
        if bone == "sword":
            continue
        last = dict(ks[-1])
        a["bones"][bone] = [dict(last, time=0), dict(last, time=0.4)]
    a["bones"]["armF"] = [{"time": 0, "rotation": 150}, {"time": 0.2, "rotation": 140}, {"time": 0.4, "rotation": 150}]
    a["bones"]["armB"] = [{"time": 0, "rotation": -150}, {"time": 0.2, "rotation": -140}, {"time": 0.4, "rotation": -150}]
    return a


RUNNER_COLOURS = {"#234a82": "#1f7a4a", "#2d5a9e": "#2a9a5e", "#1d3c6b": "#165a37", "#d8342c": "#f2b233",
                  "#a82620": "#c98a1c", "#2c2840": "#3a2c20", "#3a3550": "#4a3a2a"}
PLATFORMER_COLOURS = {"#234a82": "#7a2f8a", "#2d5a9e": "#9a3fae", "#1d3c6b": "#58206a", "#d8342c": "#36b7c9",
                      "#a82620": "#23899a", "#2c2840": "#2a2a3a", "#3a3550": "#3c3c52"}


def skeletons():
    src = raje()
    anims = src["animations"]
    runner = {"bones": src["bones"], "shapes": recoloured(src, RUNNER_COLOURS), "animations": {
        "G RUN": without(anims["Raje Run"]), "G JUMP": without(anims["Raje Jump2"]),
        "G SLIDE": without(anims["Raje Duck"])}}
    put_json("content/skeletons/runner.json", runner, compact=True)
    platformer = {"bones": src["bones"], "shapes": recoloured(src, PLATFORMER_COLOURS), "animations": {
        "Idle": idle_animation(), "Run": without(anims["Raje Run"]), "Crouch": without(anims["Raje Duck"]),
        "Jump": without(anims["Raje Jump2"]), "Fall": fall_animation(anims["Raje Jump2"])}}
    put_json("content/skeletons/platformer.json", platformer, compact=True)
    # The platformer character's state machine over the four parameters PlayerControl writes.
    ground = {"param": "Ground", "is": True}
    put_json("content/animators/platformer.json", {
        "parameters": {"Ground": "bool", "vSpeed": "float", "Crouch": "bool", "Speed": "float"},
        "states": [{"name": "Idle", "animation": "Idle", "loop": True},
                   {"name": "Run", "animation": "Run", "loop": True},
                   {"name": "Crouch", "animation": "Crouch", "loop": True},
                   {"name": "Jump", "animation": "Jump", "loop": False},
                   {"name": "Fall", "animation": "Fall", "loop": True}],
        "start": "Idle",
        "transitions": [
            {"from": "*", "to": "Jump", "when": [{"param": "Ground", "is": False}, {"param": "vSpeed", "greater": 0.5}]},
            {"from": "*", "to": "Fall", "when": [{"param": "Ground", "is": False}, {"param": "vSpeed", "less": -0.5}]},
            {"from": "*", "to": "Crouch", "when": [ground, {"param": "Crouch", "is": True}]},
            {"from": "*", "to": "Run", "when": [ground, {"param": "Crouch", "is": False}, {"param": "Speed", "greater": 0.05}]},
            {"from": "*", "to": "Idle", "when": [ground, {"param": "Crouch", "is": False}, {"param": "Speed", "less": 0.05}]}]})


# ---------------------------------------------------------------- main

def build_all():
    skeletons()


def main():
    check = "--check" in sys.argv[1:]
    build_all()
    try:
        with open(os.path.join(ROOT, MANIFEST)) as f:
            before = set(line.strip() for line in f if line.strip())
    except OSError:
        before = set()
    leftovers = sorted(p for p in before - set(files) if os.path.exists(os.path.join(ROOT, p)))
    files[MANIFEST] = ("\n".join(sorted(files)) + "\n").encode("utf-8")
    stale = []
    for rel, data in sorted(files.items()):
        path = os.path.join(ROOT, rel)
        try:
            with open(path, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if same:
            continue
        if check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if check:
        for rel in stale:
            print("out of date: " + rel)
        for rel in leftovers:
            print("no longer generated: " + rel)
        return 1 if stale or leftovers else 0
    for rel in leftovers:
        os.remove(os.path.join(ROOT, rel))
    print("wrote %d files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
