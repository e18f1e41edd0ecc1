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
MANIFEST = "tools/creep_generated.txt"
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402
from gen_levels import comp, obj, on_screen_controls, sound_objects, spr  # noqa: E402  the main world's scene helpers
from gen_menus import (BLUE, BLUE_DOWN, GREEN, GREEN_DOWN, ORANGE, ORANGE_DOWN, SOFT, calls, canvas,  # noqa: E402
                       flat_pages, image, page, pill_button, rect, text, ui)
from gen_menus import GOLD, input_label  # noqa: E402

HERO_SPEED = 2.6        # Controls1/Controls2.movespeed: up the screen and sideways
KNOCKBACK_FORCE = 3.0   # the climber's knock-back, sideways
KNOCKBACK_LENGTH = 0.35
HERO_DRAG = 6.0         # so that a knock-back's throw dies out without gravity
CAMERA_SIZE = 5.0

files = {}  # path relative to ROOT -> bytes


def put_json(rel, data):
    files[rel] = (json.dumps(data, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def put_scene(name, objects):
    files["content/scenes/%s.json" % name] = genfiles.scene_bytes(name, objects)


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
        comp("Touch1" if crawler else "Touch2"), comp("HurtFlash")], [
        obj("GroundCheck", (0, 0)),
        obj("CameraTarget", (0, 0)),
        obj("HeroBody", (0, 0), [comp("BoxCollider2D", isTrigger=True, size=[0.5, 0.8])], tag="PlayerEnmmyhit",
            layer="Player")],
        tag="Player", layer="Player")


def templates():
    put_json("content/templates/CrawlerHero.json", hero_template("crawler"))
    put_json("content/templates/ClimberHero.json", hero_template("climber"))


# ---------------------------------------------------------------- levels

LANES = (-1.8, 0.0, 1.8)
WALL_X = 2.9            # centre of each side wall; its inner face is at 2.7
START_Y = 0.0
LEVEL_HALF_WIDTH = 12.0  # the ground drawn beyond the walls, for wide screens

# Each level is a list of rows from the bottom up, one character per lane:
# "." free, "T" trap, "P" pit (a kill plane), "c" crystal, "k" the key to the
# gate ahead, "w" the switch that bridges the chasm ahead, "s" a slow-motion
# zone; or a whole-row word: "GATE" (closed until the key is taken), "CHASM"
# (a kill plane across, bridged by the switch) and "SLOW" (slow motion across).
LEVELS = {
    # the crawler: creep forward under the tunnel and steer past the traps
    9: ("crawler", 6.5, 6, [".T.", "c.T", "T.c", ".T.", "Tc.", "..T", "T.c", ".T."]),
    10: ("crawler", 6.0, 6, ["T.T", "cTT", ".P.", "T.c", "PT.", ".cT", "TT.", "c.P", "T.T", ".TP"]),
    11: ("crawler", 5.6, 4, ["T.T", "c.P", "SLOW", "PT.", "T.c", "..w", "CHASM", "TcT", "P.T", ".TP", "cTT", "T.T"]),
    12: ("crawler", 5.2, 4, ["TcT", "P.T", "T.P", "TkT", "GATE", "TTc", "PcP", "T.T", "..w", "CHASM", "cPT", "T.P", "PcT", "T.T"]),
    # the climber: up the wall, leaping aside past the traps
    13: ("climber", 6.5, 6, [".T.", "T.c", "c.T", ".T.", "T.c", "cT.", "..T", ".T."]),
    14: ("climber", 6.0, 6, ["T.T", "cTT", "T.c", "TT.", ".cT", "T.T", "c.T", "T.T", "TTc", ".T."]),
    15: ("climber", 5.6, 4, ["T.T", "cTT", "SLOW", "T.T", "TTc", "TkP", "GATE", "T.c", "cTT", "T.T", ".TT", "T.T"]),
    16: ("climber", 5.2, 4, ["TcT", "T.T", "TTc", "c.T", "T.T", "..w", "CHASM", "TcT", "TT.", "cTT", "T.T", ".cT", "TT.", "T.T"]),
}

FLOORS = {"crawler": {"floor": "#5b4a3a", "bar": "#4a3b2e", "wall": "#2d2520", "outside": "#201a16", "backdrop": "#201a16"},
          # The tower stands in the open: beside it the sky and far mountains, carried by the camera.
          "climber": {"floor": "#8a8f99", "bar": "#737884", "wall": "#4c505a", "outside": None, "backdrop": "#9fd0ee"}}


def lane_objects(kind, name, x, y, cell):
    """What stands in one lane of a row."""
    if cell == "T":
        if kind == "crawler":
            parts = [spr("Base", (0, 0), "spike_base", "Ground", 3, scale=(1.0, 1.6)),
                     spr("Spikes", (0, 0.05), "spikes", "Ground", 4, scale=(1.0, 1.2), color=[1, 0.6, 0.5, 1])]
            trap = comp("Trap_objcet", damageToGive=2, EndSound="TrapSound")
        else:
            # Drawn no bigger than what hurts.
            parts = [spr("Blade", (0, 0), "saw", "Ground", 3, scale=(0.85, 0.85)),
                     spr("Hub", (0, 0), "saw_hub", "Ground", 4, scale=(0.85, 0.85))]
            trap = comp("Trap_objcet1", damageToGive=2, EndSound="TrapSound")
        return [obj(name, (x, y), [comp("BoxCollider2D", isTrigger=True, size=[0.9, 0.7]), trap], parts, layer="Hazard")]
    if cell == "P":
        return [obj(name, (x, y), [comp("BoxCollider2D", isTrigger=True, size=[0.8, 0.6])],
                    [spr("Hole", (0, 0), "abyss", "Ground", 2, scale=(1.2, 1.0))], tag="KillPlane", layer="Hazard")]
    if cell == "c":
        crystal = "Crystals" if kind == "crawler" else "Crystals2"
        return [obj(name, (x, y), [comp("BoxCollider2D", isTrigger=True, size=[0.6, 0.7]), comp(crystal, bling="PickupSound")], [
            spr("Glow", (0, 0), "soft_dot", "Ground", 5, color=[0.5, 0.9, 1, 0.45], scale=(1.3, 1.3)),
            spr("Gem", (0, 0), "crystal", "Ground", 6),
            spr("Shine", (-0.04, 0.03), "crystal_shine", "Ground", 7)], layer="Pickup")]
    if cell == "k":
        return [obj(name, (x, y), [comp("BoxCollider2D", isTrigger=True, size=[0.7, 0.7]),
                                   comp("KeyPickup", objectToDisable="Gate", source="PickupSound")], [
            spr("Glow", (0, 0), "soft_dot", "Ground", 5, color=[1, 0.85, 0.3, 0.5], scale=(1.3, 1.3)),
            spr("Key", (0, 0), "goal_star", "Ground", 6, color=[1, 0.8, 0.2, 1])], layer="Pickup")]
    if cell == "w":
        return [obj(name, (x, y), [comp("BoxCollider2D", isTrigger=True, size=[0.9, 0.6]),
                                   comp("ObjectHitDeactivate", bling="PickupSound", ObjectPanel1="Chasm"),
                                   comp("ObjectHitActivate", bling="PickupSound", ObjectPanel1="Bridge")], [
            spr("Pad", (0, 0), "block", "Ground", 3, color=[0.3, 0.8, 0.45, 1], scale=(0.9, 0.5)),
            spr("Mark", (0, 0), "icon_play", "Ground", 4, scale=(0.4, 0.4))], layer="Pickup")]
    return []


def row_objects(kind, n, y, row):
    width = 2 * WALL_X
    if row == "GATE":
        return [obj("Gate", (0, y), [comp("BoxCollider2D", size=[width, 0.4])], [
            spr("Bars", (0, 0), "block", "Ground", 5, color=[0.55, 0.42, 0.2, 1], scale=(width, 0.4)),
            spr("Lock", (0, 0), "goal_star", "Ground", 6, color=[1, 0.8, 0.2, 1], scale=(0.6, 0.6))], layer="Ground")]
    if row == "CHASM":
        return [obj("Chasm", (0, y), [comp("BoxCollider2D", isTrigger=True, size=[width, 0.8])],
                    [spr("Hole", (0, 0), "abyss", "Ground", 2, scale=(width, 1.2))], tag="KillPlane", layer="Hazard"),
                obj("Bridge", (0, y), None, [spr("Planks", (0, 0), "plank", "Ground", 3, scale=(width / 2.0, 2.0))])]
    if row == "SLOW":
        return [obj("SlowZone%d" % n, (0, y), [comp("BoxCollider2D", isTrigger=True, size=[width, 0.6]),
                                               comp("Slowmotion", smotionsound="SlowSound")],
                    [spr("Haze", (0, 0), "soft_dot", "Ground", 1, color=[0.55, 0.7, 1, 0.35], scale=(width * 1.2, 1.5))])]
    out = []
    for i, cell in enumerate(row):
        out += lane_objects(kind, "Row%d%s" % (n, "LMR"[i]), LANES[i], y, cell)
    return out


def hud(kind):
    """Hearts, lives and the saved gold at the top, the pause-and-help button,
    and the two steering buttons under the thumbs."""
    relay = "Touch1" if kind == "crawler" else "Touch2"
    controls = "Controls1" if kind == "crawler" else "Controls2"
    hearts = [image("Heart%d" % (i + 1), rect(anchor=(0, 0.5), size=(50, 46), pos=(25 + i * 56, 0)), "ui_heart_back",
                    children=[image("Fill", rect(size=(42, 38), pos=(0, 1)), "ui_heart_full")]) for i in range(3)]

    def steer(name, anchor, x, arrow, press, release):
        return ui(name, rect(anchor=anchor, pivot=(0.5, 0.5), size=(150, 150), pos=(x, 110)),
                  comp("Image", sprite="ui_circle", color=[0.1, 0.16, 0.26, 0.62]),
                  comp("Button", normalColor=[0.1, 0.16, 0.26, 0.62], pressedColor=[0.3, 0.5, 0.8, 0.85],
                       onPress=calls(("Hero", relay, press)), onRelease=calls(("Hero", relay, release))),
                  children=[text("Arrow", rect(size=(150, 150)), arrow, size=64, bold=True)])

    def round_top(name, x, label, click, *extra):
        return ui(name, rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(x, -56)),
                  comp("Image", sprite="ui_circle", color=[0.08, 0.12, 0.2, 0.72]),
                  comp("Button", normalColor=[0.08, 0.12, 0.2, 0.72], pressedColor=[0.3, 0.4, 0.6, 0.9], onClick=click),
                  *extra, children=[text("Mark", rect(size=(78, 78)), label, size=36, bold=True)])

    stats = image("Stats", rect(anchor=(0, 1), pivot=(0, 1), size=(320, 56), pos=(12, -80)), "menu_panel_360x56",
                  [0.03, 0.06, 0.12, 0.62], children=[
        text("LivesText", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(130, 34), pos=(16, 0)), "Lives x 1", size=22,
             align="middleLeft", bold=True),
        image("Gold", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(24, 24), pos=(150, 0)), "ui_coin"),
        ui("GoldText", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(90, 34), pos=(182, 0)),
           comp("Text", text="0", fontSize=22, color="#ffe08a", alignment="middleLeft", raycastTarget=False),
           comp("CoinController"))])
    return ui("Hud", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), on_screen_controls(), children=[
        ui("Hearts", rect(anchor=(0, 1), pivot=(0, 1), size=(200, 50), pos=(16, -22)), children=hearts), stats,
        round_top("PauseButton", -58, "II", calls(("Hero", controls, "howtoPageFun")),
                  comp("ButtonShortcut", input="Pause", back=True)),
        round_top("HelpButton", -146, "?", calls(("Hero", controls, "howtoPageFun"))),
        steer("LeftButton", (0, 0), 110, "<", "LeftArrow", "ReleaseLeftArrow"),
        steer("RightButton", (1, 0), -110, ">", "RightArrow", "ReleaseRightArrow")])


def howto_page(kind, scene):
    """The pause page, which also tells how to play; it freezes the game until closed."""
    controls = "Controls1" if kind == "crawler" else "Controls2"
    lines = {"crawler": ["He creeps forward on his own.", "Hold < or > to crawl aside past spikes and holes.",
                         "Grab the crystals: each one is a coin.", "Reach the light at the tunnel's end."],
             "climber": ["He climbs on his own.", "Hold < or > to leap aside past the saws.",
                         "A saw knocks him back and costs a heart.", "Grab the crystals and reach the top."]}[kind]
    ys = [88, 56, -6, -38]
    rows = [text("Line%d" % (i + 1), rect(size=(540, 36), pos=(0, y)), line, size=20, color=SOFT)
            for i, (line, y) in enumerate(zip(lines, ys))]
    # Under the steering line, what steers him aside now, keys and gamepad, as bound.
    rows += [input_label("KeysLeft", rect(size=(250, 30), pos=(-150, 25)), "Horizontal-", "both", size=15, color=GOLD,
                         align="middleRight", bold=True),
             text("Aside", rect(size=(40, 30), pos=(0, 25)), "< >", size=16, color=GOLD, bold=True),
             input_label("KeysRight", rect(size=(250, 30), pos=(150, 25)), "Horizontal+", "both", size=15, color=GOLD,
                         align="middleLeft", bold=True)]
    resume = calls(("Hero", controls, "howtoPausePlay"))
    return page("HowToPage", 560, 400, "Paused", "#ffc83d", rows + [
        pill_button("Close", (0, -92), 320, 74, "Resume", GREEN, GREEN_DOWN, resume, keys="Submit"),
        pill_button("Map", (0, -164), 180, 66, "Map", BLUE, BLUE_DOWN,
                    resume + calls(("Canvas/WinPage", "LevelDeciderScript", "LooseScreenMainMenu", "World")), font=26)])


def level_scene(n):
    kind, spacing, health, rows = LEVELS[n]
    pal = FLOORS[kind]
    scene = "Level%dFinal" % n
    y = START_Y + spacing
    world, plan_rows = [], []
    for i, row in enumerate(rows):
        world += row_objects(kind, i + 1, y, row)
        plan_rows.append({"y": round(y, 2), "cells": row})
        y += spacing
    goal_y = y + 1.0
    top = goal_y + 8.0
    bottom = START_Y - 8.0
    length = top - bottom
    mid = (top + bottom) / 2.0
    ground = [spr("Floor", (0, mid), "block", "Background", 0, color=pal["floor"], scale=(2 * WALL_X, length))]
    if pal["outside"]:
        ground.append(spr("Outside", (0, mid), "block", "Background", -1, color=pal["outside"],
                          scale=(2 * LEVEL_HALF_WIDTH, length)))
    # Cross bars (tunnel ribs, or the wall's courses) make the climb readable.
    bar = bottom + 1.0
    k = 0
    while bar < top:
        k += 1
        ground.append(spr("Bar%d" % k, (0, bar), "block", "Background", 1, color=pal["bar"], scale=(2 * WALL_X, 0.12)))
        bar += 1.5
    for side, sx in (("Left", -1), ("Right", 1)):
        ground.append(obj("Wall" + side, (sx * WALL_X, mid), [comp("BoxCollider2D", size=[0.4, length])],
                          [spr("Face", (0, 0), "block", "Ground", 1, color=pal["wall"], scale=(0.4, length))],
                          tag="Ground", layer="Ground"))
    goal_kind = "Goal2" if kind == "crawler" else "Goal3"
    goal = obj("Goal", (0, goal_y), [comp("BoxCollider2D", isTrigger=True, size=[2 * WALL_X, 1.0]),
                                     comp(goal_kind, Levelup="Canvas/WinPage", winSound="WinSound")], [
        spr("Light", (0, 0.8), "soft_dot", "Ground", 1, color=[1, 0.95, 0.7, 0.7], scale=(6.0, 3.0)),
        spr("Flag", (0, 0), "flag_goal", "Ground", 2),
        spr("Star", (0.7, 0.9), "goal_star", "Ground", 3)], layer="Goal")
    win, lose, owner = flat_pages(n)
    manager = comp("LevelManager1" if kind == "crawler" else "LevelManager2", maxHealth=health,
                   # The manager's coin text is the saved gold: the crystals are these levels' coins.
                   coinText="Canvas/Hud/Stats/GoldText", heart1="Canvas/Hud/Hearts/Heart1/Fill",
                   heart2="Canvas/Hud/Hearts/Heart2/Fill", heart3="Canvas/Hud/Hearts/Heart3/Fill", HeartFull="ui_heart_full",
                   HeartHalf="ui_heart_half", HeartEmpty="ui_heart_empty", liveText="Canvas/Hud/Stats/LivesText",
                   gameOverScreen="Canvas/LosePage")
    hero = {"template": "CrawlerHero" if kind == "crawler" else "ClimberHero", "name": "Hero", "position": [0, START_Y, 0],
            "fields": {"Controls1" if kind == "crawler" else "Controls2": {"howtoPageLoad": "Canvas/HowToPage"}}}
    cam = obj("Main Camera", (0, START_Y + 2.0, -10), [
        comp("Camera", orthographicSize=CAMERA_SIZE, backgroundColor=pal["backdrop"]),
        # A tall phone's view would be narrower than the way between the
        # walls, cutting off the traps on either lane: it widens to hold both walls.
        comp("KeepViewWidth", minWidth=2 * WALL_X + 0.6),
        comp("CameraControllerUp", target="Hero/CameraTarget")], [] if pal["outside"] else [
        spr("Sky", (0, 0, 10), "sky", "Background", -4, scale=(2 * LEVEL_HALF_WIDTH, 2 * CAMERA_SIZE + 2)),
        obj("Far", (0, -1.6, 10), [comp("QuadRenderer", size=[2 * LEVEL_HALF_WIDTH, 7.2], material="bg_far",
                                        sortingLayerName="Background", sortingOrder=-3)])], tag="MainCamera")
    # Between the thumbs, clear of the way ahead.
    level_tag = image("LevelTag", rect(anchor=(0.5, 0), pivot=(0.5, 0), size=(180, 66), pos=(0, 24)), "menu_panel_180x66",
                      [0.03, 0.06, 0.12, 0.55], children=[text("Name", rect(size=(180, 66)), "Level %d" % n, size=26, bold=True)])
    sounds = [obj(name, None, [comp("AudioSource", clip=clip, playOnAwake=False, volume=vol)])
              for name, clip, vol in (("PickupSound", "coin", 0.8), ("TrapSound", "hit", 0.9), ("WinSound", "win", 0.9),
                                      ("SlowSound", "flue", 0.7))]
    objects = [obj("SaveManager", None, [comp("SaveManager")]),
               obj("GInterstitialAd", None, [comp("GInterstitialAd")]),
               obj("LevelSettings", None, [comp("timescale1")]),
               cam] + sounds + [hero, obj("LevelManager", None, [manager]), owner] + ground + world + [goal,
               canvas([hud(kind), level_tag, howto_page(kind, scene), lose, win])]
    put_scene(scene, objects + sound_objects("music_creep"))
    put_json("tools/level_plans/%s.json" % scene, {"scene": scene, "kind": kind, "lanes": list(LANES),
                                                   "speed": HERO_SPEED, "goalY": round(goal_y, 2), "rows": plan_rows})
    return scene


def levels():
    genfiles.add_to_build(ROOT, files, [level_scene(n) for n in sorted(LEVELS)])


# ---------------------------------------------------------------- main

def generate():
    skeletons()
    templates()
    levels()


def main():
    return genfiles.run(ROOT, generate, files, MANIFEST, unlisted=(genfiles.BUILD_LIST,))


if __name__ == "__main__":
    sys.exit(main())
