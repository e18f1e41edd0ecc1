#!/usr/bin/env python3
"""Writes the content of the crawling and climbing levels: the crawler's and
the climber's skeletons, their hero and HUD templates, the levels
Level9Final-Level12Final (crawler) and Level13Final-Level16Final (climber),
and one plan per level for the demo bot (tools/levelbot).

    python3 tools/gen_creep.py            # write everything
    python3 tools/gen_creep.py --check    # fail if the files on disk differ

Standard library only. Both heroes are seen from above (the crawler on the
floor of a tunnel, the climber on a wall): they advance up the screen along
their own up axis at HERO_SPEED units per second of game time, with no
gravity, and the camera follows them upward. A level is a corridor of lanes
LANE_WIDTH apart; traps, pickups and the goal stand on the lanes.
"""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLANS = os.path.join(ROOT, "tools", "level_plans")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_levels import comp, obj, spr  # noqa: E402  the main world's scene helpers

HERO_SPEED = 2.6        # Controls1/Controls2.movespeed: up the screen and sideways
KNOCKBACK_FORCE = 3.0   # the climber's knock-back, sideways
KNOCKBACK_LENGTH = 0.35
HERO_DRAG = 6.0         # so that a knock-back's throw dies out without gravity
CAMERA_SIZE = 5.0

files = {}  # path relative to ROOT -> bytes


def put_json(rel, data):
    files[rel] = (json.dumps(data, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def put_scene(name, objects):
    lines = ['{"name": %s, "objects": [' % json.dumps(name)]
    for i, o in enumerate(objects):
        lines.append(" " + json.dumps(o, ensure_ascii=False) + ("," if i + 1 < len(objects) else ""))
    lines.append("]}")
    files["content/scenes/%s.json" % name] = ("\n".join(lines) + "\n").encode("utf-8")


# ---------------------------------------------------------------- skeletons

def keys(duration, frames, fn):
    """`frames` + 1 evenly spaced keys of fn(phase 0..1) over `duration`."""
    out = []
    for i in range(frames + 1):
        t = i / frames
        k = {"time": round(duration * t, 4)}
        k.update({name: round(v, 3) for name, v in fn(t).items()})
        out.append(k)
    return out


def swing(t, amp, phase=0.0, centre=0.0):
    return centre + amp * math.sin(2 * math.pi * (t + phase))


def body_plan(skin, cloth, trim, hair):
    """Bones and shapes of a figure seen from above or behind, heading up."""
    bones = [
        {"name": "root"},
        {"name": "body", "parent": "root", "length": 0.5},
        {"name": "head", "parent": "body", "y": 0.42, "length": 0.3},
        {"name": "armL", "parent": "body", "x": -0.2, "y": 0.26, "length": 0.42},
        {"name": "armR", "parent": "body", "x": 0.2, "y": 0.26, "length": 0.42},
        {"name": "legL", "parent": "body", "x": -0.12, "y": -0.28, "length": 0.45},
        {"name": "legR", "parent": "body", "x": 0.12, "y": -0.28, "length": 0.45},
    ]
    shapes = []
    for side, sx in (("L", -1), ("R", 1)):
        shapes.append({"bone": "arm" + side, "kind": "roundrect", "x": 0, "y": 0.18, "width": 0.12,
                       "height": 0.4, "radius": 0.05, "color": cloth, "order": 1})
        shapes.append({"bone": "arm" + side, "kind": "circle", "x": 0, "y": 0.4, "radius": 0.075,
                       "color": skin, "order": 2})
        shapes.append({"bone": "leg" + side, "kind": "roundrect", "x": 0, "y": -0.2, "width": 0.14,
                       "height": 0.44, "radius": 0.06, "color": trim, "order": 1})
        shapes.append({"bone": "leg" + side, "kind": "roundrect", "x": 0.0, "y": -0.44, "width": 0.13,
                       "height": 0.1, "radius": 0.04, "color": "#3a2414", "order": 2})
    shapes += [
        {"bone": "body", "kind": "roundrect", "x": 0, "y": 0, "width": 0.46, "height": 0.72, "radius": 0.17,
         "color": cloth, "order": 3},
        {"bone": "body", "kind": "rect", "x": 0, "y": -0.16, "width": 0.46, "height": 0.08, "color": trim, "order": 4},
        {"bone": "head", "kind": "circle", "x": 0, "y": 0, "radius": 0.18, "color": hair, "order": 5},
        {"bone": "head", "kind": "rect", "x": 0, "y": 0.02, "width": 0.36, "height": 0.06, "color": trim, "order": 6},
        {"bone": "head", "kind": "circle", "x": 0, "y": 0.1, "radius": 0.07, "color": skin, "order": 6},
    ]
    return bones, shapes


def limb_cycle(duration, reach, lift, body_sway, frames=12, phase=0.0):
    """Arms and legs in opposite pairs: left arm with right leg."""
    return {
        "armL": keys(duration, frames, lambda t: {"rotation": swing(t, reach, phase),
                                                  "y": 0.26 + swing(t, lift, phase)}),
        "armR": keys(duration, frames, lambda t: {"rotation": swing(t, reach, phase + 0.5),
                                                  "y": 0.26 + swing(t, lift, phase + 0.5)}),
        "legL": keys(duration, frames, lambda t: {"rotation": swing(t, reach * 0.8, phase + 0.5)}),
        "legR": keys(duration, frames, lambda t: {"rotation": swing(t, reach * 0.8, phase)}),
        "body": keys(duration, frames, lambda t: {"rotation": swing(t, body_sway, phase)}),
    }


def crawler_skeleton():
    bones, shapes = body_plan(skin="#c98f5c", cloth="#2f6b3a", trim="#6b4a22", hair="#231a12")

    def turn(lean):
        anim = limb_cycle(0.45, 26, 0.05, 3)
        anim["body"] = keys(0.45, 12, lambda t: {"rotation": lean + swing(t, 3)})
        return {"duration": 0.45, "bones": anim}

    return {
        "bones": bones,
        "shapes": shapes,
        "animations": {
            "crawl": {"duration": 0.6, "bones": limb_cycle(0.6, 24, 0.05, 4)},
            "right crawl": turn(-14),
            "left crawl": turn(14),
            "hit": {"duration": 0.35, "bones": {
                "body": keys(0.35, 7, lambda t: {"rotation": 12 * math.sin(math.pi * t * 3) * (1 - t),
                                                 "scale": 1 - 0.15 * math.sin(math.pi * t)}),
                "head": keys(0.35, 7, lambda t: {"y": 0.42 - 0.08 * math.sin(math.pi * t)}),
            }},
            "dead": {"duration": 0.7, "bones": {
                "body": keys(0.7, 7, lambda t: {"rotation": 80 * t, "scale": 1 - 0.2 * t}),
                "armL": keys(0.7, 7, lambda t: {"rotation": 80 * t}),
                "armR": keys(0.7, 7, lambda t: {"rotation": -80 * t}),
                "legL": keys(0.7, 7, lambda t: {"rotation": -35 * t}),
                "legR": keys(0.7, 7, lambda t: {"rotation": 35 * t}),
            }},
        },
    }


def climber_skeleton():
    bones, shapes = body_plan(skin="#d19a66", cloth="#8a2f2f", trim="#2c3e66", hair="#1b1410")
    # A rope coil on his back, so that he reads from behind.
    shapes.append({"bone": "body", "kind": "circle", "x": 0, "y": 0.05, "radius": 0.12, "color": "#c9a25a",
                   "order": 4})
    return {
        "bones": bones,
        "shapes": shapes,
        "animations": {
            "kelv climb": {"duration": 0.7, "bones": limb_cycle(0.7, 18, 0.1, 3)},
            "kelv jump": {"duration": 0.5, "bones": {
                "armL": keys(0.5, 10, lambda t: {"rotation": 55 + swing(t, 10)}),
                "armR": keys(0.5, 10, lambda t: {"rotation": -55 - swing(t, 10)}),
                "legL": keys(0.5, 10, lambda t: {"rotation": -30 + swing(t, 8)}),
                "legR": keys(0.5, 10, lambda t: {"rotation": 30 - swing(t, 8)}),
                "body": keys(0.5, 10, lambda t: {"scale": 1.08 + 0.05 * math.sin(2 * math.pi * t)}),
            }},
            "kelv hit": {"duration": 0.4, "bones": {
                "body": keys(0.4, 8, lambda t: {"rotation": 15 * math.sin(math.pi * t * 3) * (1 - t)}),
                "head": keys(0.4, 8, lambda t: {"y": 0.42 - 0.1 * math.sin(math.pi * t)}),
                "armL": keys(0.4, 8, lambda t: {"rotation": 70 * math.sin(math.pi * t)}),
                "armR": keys(0.4, 8, lambda t: {"rotation": -70 * math.sin(math.pi * t)}),
            }},
            "kelv fall": {"duration": 0.9, "bones": {
                "body": keys(0.9, 9, lambda t: {"rotation": 200 * t, "scale": 1 - 0.45 * t}),
                "armL": keys(0.9, 9, lambda t: {"rotation": 120 * t}),
                "armR": keys(0.9, 9, lambda t: {"rotation": -120 * t}),
            }},
            "kelv win": {"duration": 0.8, "bones": {
                "armL": keys(0.8, 12, lambda t: {"rotation": 30 + swing(t, 15), "y": 0.34}),
                "armR": keys(0.8, 12, lambda t: {"rotation": -30 - swing(t, 15), "y": 0.34}),
                "body": keys(0.8, 12, lambda t: {"y": 0.06 * abs(math.sin(2 * math.pi * t))}),
            }},
        },
    }


def skeletons():
    put_json("content/skeletons/crawler.json", crawler_skeleton())
    put_json("content/skeletons/climber.json", climber_skeleton())


# ---------------------------------------------------------------- templates

def hero_template(kind):
    """The crawler ("crawler") or the climber ("climber") with his relay, body
    collider for the traps and goal, and the point the camera follows."""
    crawler = kind == "crawler"
    controls = comp("Controls1" if crawler else "Controls2", movespeed=HERO_SPEED, jumpheight=4.0,
                    groundCheck="Hero/GroundCheck", groundCheckRadius=0.2, whatIsGround=["Ground"],
                    knockbackForce=0 if crawler else KNOCKBACK_FORCE,
                    knockbackLength=0 if crawler else KNOCKBACK_LENGTH)
    return obj("Hero", None, [
        comp("Body2D", bodyType="dynamic", gravityScale=0, freezeRotation=True, mass=1, linearDrag=HERO_DRAG),
        comp("CircleCollider2D", radius=0.32, friction=0),
        comp("SkeletonAnimation", skeleton=kind, animation="crawl" if crawler else "kelv climb", loop=True, mix=0.06),
        comp("SkeletonRenderer", sortingLayerName="Character", sortingOrder=3),
        controls,
        comp("Touch1" if crawler else "Touch2")], [
        obj("GroundCheck", (0, 0)),
        obj("CameraTarget", (0, 0)),
        obj("HeroBody", (0, 0), [comp("BoxCollider2D", isTrigger=True, size=[0.5, 0.8])], tag="PlayerEnmmyhit",
            layer="Player")],
        tag="Player", layer="Player")


def templates():
    put_json("content/templates/CrawlerHero.json", hero_template("crawler"))
    put_json("content/templates/ClimberHero.json", hero_template("climber"))


# ---------------------------------------------------------------- main

def generate():
    skeletons()
    templates()


def main():
    generate()
    check = "--check" in sys.argv[1:]
    bad = []
    for rel, data in sorted(files.items()):
        path = os.path.join(ROOT, rel)
        old = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
        if old == data:
            continue
        if check:
            bad.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote", rel)
    if bad:
        print("out of date (run tools/gen_creep.py):", *bad, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
