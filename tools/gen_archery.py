#!/usr/bin/env python3
"""Writes the archery range of the flat level series: the arrow and target
templates and the scenes Level25Final to Level27Final (one bow each, the
last with the bow switch), and puts the scenes into the build list.

    python3 tools/gen_archery.py            # write everything
    python3 tools/gen_archery.py --check    # fail if the files on disk differ

It shares the scene and UI helpers of tools/gen_levels.py. The range lies in
the plane z = 0 in world units: the ground's top is y = 0, the bow stands on
the left at BOW, the targets hang on posts on the right, the camera looks
along +z from in front.
"""

import json
import math
import os
import sys

import genfiles

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_levels as G  # noqa: E402
import gen_menus as M  # noqa: E402

ROOT = G.ROOT
MANIFEST = "tools/level_plans/archery.txt"

BOW = (-3.5, 1.6)
CAMERA = (2.0, 2.5, -12.5)
FOV = 45.0
RANGE_HALF_WIDTH = 9.0
AIM_WALL_Z = 0.6          # behind the arrows' plane, so flying arrows never touch it
ARROW_LIFE = 3.5          # seconds from a shot until the arrow is back in the pool
LAST_ARROW_GRACE = 4.0    # the lose page waits this long after the last shot
TARGET_LIFE = 3.8         # shorter than every spawner's interval: a spot is free again in time

files = {}


def put_json(rel, data):
    files[rel] = (json.dumps(data, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def put_scene(name, objects):
    lines = ['{"name": %s, "objects": [' % json.dumps(name)]
    for i, o in enumerate(objects):
        lines.append(" " + json.dumps(o, ensure_ascii=False) + ("," if i + 1 < len(objects) else ""))
    lines.append("]}")
    files["content/scenes/%s.json" % name] = ("\n".join(lines) + "\n").encode("utf-8")


comp, obj, ui, text, rect, calls = G.comp, G.obj, G.ui, G.text, G.rect, G.calls


def solid(shape, size, color, center=(0, 0, 0), axis=1, rings=None, segments=None, backdrop=False):
    c = comp("SolidRenderer", shape=shape, size=[round(v, 3) for v in size], color=color)
    if any(center):
        c["center"] = [round(v, 3) for v in center]
    if axis != 1:
        c["axis"] = axis
    if rings:
        c["rings"] = rings
    if segments:
        c["segments"] = segments
    if backdrop:
        c["backdrop"] = True
    return c


def part(name, pos, components, rotation=None, children=None):
    o = obj(name, pos, components, children)
    if rotation is not None:
        o["rotation"] = rotation
    return o


def bar(name, a, b, thick, color, depth=0.06):
    """A box from point a to point b (in the x-y plane)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    return part(name, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0),
                [solid("box", (math.hypot(dx, dy), thick, depth), color)],
                rotation=[0, 0, round(math.degrees(math.atan2(dy, dx)), 3)])


# ---------------------------------------------------------------- templates

def arrow_template(name, shaft, fletch):
    """An arrow pointing along +x from its nock at x = 0.1 to its tip at x = 1.0,
    so that loaded at x = -0.55 on the bow its nock rests on the string. Arrows
    sit on the "Arrow" layer, which layers.json keeps from meeting itself: an
    arrow only looks for what it hits first, never for another arrow."""
    put_json("content/templates/%s.json" % name, obj(name, (0, 0, 0), [
        comp("Body3D", isKinematic=True, mass=0.1),
        comp("CapsuleCollider3D", center=[0.55, 0, 0], radius=0.05, height=0.9, direction=0),
        comp("RotateArrow", deactivateTime=ARROW_LIFE, targetHit="hit"),
        comp("AudioSource", playOnAwake=False),
        solid("cylinder", (0.06, 0.8, 0), shaft, center=(0.5, 0, 0), axis=0, segments=5),
        solid("cone", (0.13, 0.16, 0), [0.75, 0.78, 0.82, 1], center=(0.97, 0, 0), axis=0, segments=4),
        solid("box", (0.2, 0.14, 0.015), fletch, center=(0.2, 0, 0))], tag="Arrow", layer="Arrow"))


def bow_arrow_template():
    """The older bow's arrow: no body until it is shot."""
    put_json("content/templates/BowArrowShaft.json", obj("BowArrowShaft", (0, 0, 0), [
        comp("CapsuleCollider3D", center=[0.0, 0, 0], radius=0.05, height=0.9, direction=0),
        comp("RotateArrow", deactivateTime=ARROW_LIFE, targetHit="hit"),
        comp("AudioSource", playOnAwake=False),
        solid("cylinder", (0.05, 0.8, 0), [0.36, 0.22, 0.12, 1], center=(-0.05, 0, 0), axis=0, segments=6),
        solid("cone", (0.12, 0.15, 0), [0.55, 0.55, 0.6, 1], center=(0.42, 0, 0), axis=0, segments=6),
        solid("box", (0.2, 0.13, 0.012), [0.2, 0.55, 0.9, 1], center=(-0.35, 0, 0))], tag="Arrow", layer="Arrow"))


def target_template():
    wood = [0.62, 0.44, 0.24, 1]
    rings = [wood, [0.96, 0.96, 0.94, 1], [0.12, 0.12, 0.14, 1], [0.2, 0.5, 0.9, 1], [0.88, 0.2, 0.18, 1], [1, 0.8, 0.15, 1]]
    put_json("content/templates/Target.json", obj("Target", (0, 0, 0), [
        comp("Body3D", isKinematic=True, mass=2),
        comp("BoxCollider3D", size=[1.4, 1.4, 0.3]),
        comp("Target", deactivateTime=TARGET_LIFE),
        # The face (the base towards the range's front) painted with the rings.
        solid("cylinder", (1.6, 0.26, 0), wood, axis=2, rings=rings, segments=16)],
        tag="Target"))


# ---------------------------------------------------------------- the range

def bow_object(name, kind, quiver, active=True, extra=None):
    wood, grip = [0.45, 0.26, 0.1, 1], [0.2, 0.12, 0.06, 1]
    limbs = [
        bar("UpperLimb1", (0.0, 0.12), (0.08, 0.55), 0.07, wood),
        bar("UpperLimb2", (0.08, 0.55), (-0.4, 0.98), 0.06, wood),
        bar("LowerLimb1", (0.0, -0.12), (0.08, -0.55), 0.07, wood),
        bar("LowerLimb2", (0.08, -0.55), (-0.4, -0.98), 0.06, wood),
        part("Grip", (0, 0, 0), [solid("box", (0.1, 0.28, 0.08), grip)]),
        part("String", (0, 0, 0), [comp("LineRenderer", positions=[[-0.4, 0.98, 0], [-0.44, -0.06, 0], [-0.4, -0.98, 0]],
                                        useWorldSpace=False, startWidth=0.025, endWidth=0.025,
                                        startColor=[0.95, 0.93, 0.85, 1], endColor=[0.95, 0.93, 0.85, 1])])]
    fields = dict(bowString="%s/String" % name, ArrowManager="Arrows", stringPull="jump", stringRelease="shoot",
                  arrowSwoosh="sword", arrows=quiver)
    fields.update(extra or {})
    o = part(name, (BOW[0], BOW[1], 0), [comp(kind, **fields), comp("AudioSource", playOnAwake=False)], children=limbs)
    if not active:
        o["active"] = False
    return o


SPOTS = [  # where the targets hang, and how often each spot gets one
    ((2.5, 2.2), 4.0), ((5.5, 4.4), 4.6), ((7.2, 1.4), 4.3), ((9.6, 3.3), 5.0),
]


def spawners():
    out = []
    for i, ((x, y), every) in enumerate(SPOTS):
        post = part("Post", (0, -y / 2 - 0.35, 0.35), [solid("cylinder", (0.16, y - 0.7, 0), [0.5, 0.36, 0.22, 1], segments=8)])
        out.append(part("Spawner%d" % (i + 1), (x, y, 0), [comp("TargetSpawner", spawnTime=every)], children=[post]))
    return out


def scenery():
    return [
        # Long towards the viewer too: on portrait screens the camera stands far back.
        part("Ground", (2, -0.5, -10), [comp("BoxCollider3D", size=[160, 1, 100]),
                                        solid("box", (160, 1, 100), [0.36, 0.62, 0.3, 1], backdrop=True)], ),
        part("Lane", (2, 0.005, 0.2), [solid("box", (26, 0.01, 2.2), [0.55, 0.5, 0.36, 1], backdrop=True)]),
        part("Hills", (4, 6, 36), [solid("box", (140, 16, 1), [0.55, 0.72, 0.62, 1], backdrop=True)]),
        part("Stand", (BOW[0], BOW[1] / 2 - 0.45, 0.3), [solid("cylinder", (0.14, BOW[1] - 0.9, 0), [0.3, 0.22, 0.14, 1], segments=8)]),
        # Thick, so that rays never slip through it; its face is at AIM_WALL_Z.
        part("AimWall", (0, 10, AIM_WALL_Z + 0.5), [comp("BoxCollider3D", size=[200, 100, 1])]),
    ]


def range_camera():
    return part("Main Camera", CAMERA, [comp("Camera", orthographic=False, fieldOfView=FOV, nearClipPlane=0.3, farClipPlane=200,
                                             backgroundColor=[0.55, 0.78, 0.95, 1])], ) | {"tag": "MainCamera"}


def pool():
    return part("Pool", (0, 0, 0), [comp("ObjectsPooler", pooledObjectEntries=[
        {"obj": "Arrow", "pooledAmount": 24, "willGrow": True},
        {"obj": "Mavla Arrow", "pooledAmount": 8, "willGrow": True},
        {"obj": "Target", "pooledAmount": 8, "willGrow": True}])])


def hud(number, selector):
    stats = G.image("Stats", rect(anchor=(0, 1), pivot=(0, 1), size=(320, 150), pos=(12, -12)), "ui_panel_320x150",
                    [0.03, 0.06, 0.12, 0.62], children=[
        text("LevelName", rect(anchor=(0, 1), pivot=(0, 1), size=(290, 40), pos=(16, -10)), "Level %d" % number, size=24,
             align="middleLeft", bold=True, color=[1, 0.85, 0.4, 1]),
        text("ScoreText", rect(anchor=(0, 1), pivot=(0, 1), size=(290, 40), pos=(16, -56)), "Hits 0", size=26,
             align="middleLeft", bold=True),
        text("QuiverText", rect(anchor=(0, 1), pivot=(0, 1), size=(290, 40), pos=(16, -100)), "Arrows 0", size=26,
             align="middleLeft", bold=True)])
    pause = G.round_button("PauseButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(-58, -56)), "block", None,
                           [0.08, 0.12, 0.2, 0.72], [0.3, 0.4, 0.6, 0.9], click=calls(("Range", "ArcheryRange", "Pause")),
                           icon_scale=0.0, keys="Pause+back", extra_children=[
                               G.image("BarL", rect(size=(12, 34), pos=(-10, 0)), None, [1, 1, 1, 0.95]),
                               G.image("BarR", rect(size=(12, 34), pos=(10, 0)), None, [1, 1, 1, 0.95])])
    helpb = G.round_button("HelpButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(-146, -56)), "block", None,
                           [0.08, 0.12, 0.2, 0.72], [0.3, 0.4, 0.6, 0.9], click=calls(("Range", "ArcheryRange", "HowTo")),
                           icon_scale=0.0, keys="Help", extra_children=[text("Mark", rect(size=(78, 78)), "?", size=44, bold=True)])
    kids = [stats, pause, helpb]
    if selector:
        for i, (label, op) in enumerate([("Old bow", "OnClickSingle"), ("Multiple", "OnClickMultiple"), ("Triple", "OnClickTriple")]):
            kids.append(G.pill_button("Bow%d" % (i + 1), (-100 - (2 - i) * 186, 50), 170, 66, label, G.GREY, G.GREY_DOWN,
                                      calls(("Range", "BowSelector", op)), anchor=(1, 0), font=24))
    return ui("Hud", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), G.on_screen_controls(), children=kids)


HOWTO = {
    "SingleArrow": "Press on the left half of the screen and drag away from where you want to shoot. Let go to loose the arrow.",
    "MultipleArrow": "Drag on the left half and let go: the bow looses three arrows one after another.",
    "TripleArrow": "Drag and let go: three arrows fly together in a fan. Switch bows with the buttons on the right.",
}

# The actions of the keyboard and the gamepad, each with the named input that
# works it; the page shows its keys and pad buttons as the player has bound them.
HOWTO_ACTIONS = [("Raise the aim", "BowTurn+"), ("Lower the aim", "BowTurn-"),
                 ("Hold to draw, let go to shoot", "BowDraw+"), ("Pause", "Pause")]


def howto_rows(selector):
    rows = [text("KeysHead", rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(150, 30), pos=(60, 40)), "Keyboard", size=19,
                 color=M.GOLD, align="middleLeft", bold=True),
            text("PadHead", rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(130, 30), pos=(200, 40)), "Gamepad", size=19,
                 color=M.SOFT, align="middleLeft", bold=True)]
    actions = HOWTO_ACTIONS + ([("Switch to the next bow", "SwitchBow")] if selector else [])
    for i, (line, control) in enumerate(actions):
        y = 14 - i * 27
        rows += [text("Action%d" % (i + 1), rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(360, 32), pos=(-310, y)), line, size=19,
                      align="middleLeft"),
                 M.input_label("Keys%d" % (i + 1), rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(140, 32), pos=(60, y)), control,
                               "keys", size=18, color=M.GOLD, align="middleLeft", bold=True),
                 M.input_label("Pad%d" % (i + 1), rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(130, 32), pos=(200, y)), control,
                               "pad", size=18, color=M.SOFT, align="middleLeft", bold=True)]
    return rows


def pages(scene, number, bow_kind, goal, selector):
    """The pause and how-to-play pages of the range, and the flat series' own
    win and lose pages, placed from their templates."""
    pause = G.page("PausePage", 520, 430, "Paused", "#ffffff", [
        G.pill_button("Resume", (0, 50), 320, 74, "Resume", G.GREEN, G.GREEN_DOWN, calls(("Range", "ArcheryRange", "Resume")), keys="Submit"),
        G.pill_button("Restart", (0, -40), 320, 74, "Restart", G.ORANGE, G.ORANGE_DOWN,
                      calls(("Range", "ArcheryRange", "Resume"), ("LevelDecider", "LevelDeciderScript", "LooseScreenRetry", scene))),
        G.pill_button("Home", (0, -130), 320, 74, "Level map", G.BLUE, G.BLUE_DOWN,
                      calls(("Range", "ArcheryRange", "Resume"), ("LevelDecider", "LevelDeciderScript", "LooseScreenMainMenu", "World")))])
    G.page_sound(pause, open="page_open", close="page_close")
    howto = G.page("HowToPage", 680, 560, "How to play", "#ffc83d", [
        text("Line1", rect(size=(620, 90), pos=(0, 130)), HOWTO[bow_kind], size=22),
        text("Line2", rect(size=(620, 36), pos=(0, 74)), "Knock down %d targets before your quiver is empty." % goal, size=22,
             color=M.GOLD)] + howto_rows(selector) + [
        text("Stick", rect(size=(620, 34), pos=(0, -126)),
             "Gamepad: the left stick aims, the right trigger draws.", size=19, color=M.SOFT),
        G.pill_button("Close", (0, -200), 300, 72, "Let's go!", G.GREEN, G.GREEN_DOWN, calls(("Range", "ArcheryRange", "CloseHowTo")),
                      keys="Submit+back")])
    G.page_sound(howto, open="page_open", close="page_close")
    win, lose, _owner = M.flat_pages(number)
    return [pause, howto, win, lose]


LEVELS = [  # scene, number, next scene, bows (kind, quiver, shown), targets to win
    ("Level25Final", 25, "Level26Final", [("SingleArrow", 12, True)], 5),
    ("Level26Final", 26, "Level27Final", [("MultipleArrow", 30, True)], 6),
    ("Level27Final", 27, "Level28Final", [("BowArrow", 6, False), ("MultipleArrow", 12, False), ("TripleArrow", 24, True)], 8),
]


def level(scene, number, next_scene, bows, goal):
    selector = len(bows) > 1
    bow_objs = []
    for kind, quiver, shown in bows:
        extra = {"arrowTemplate": "BowArrowShaft"} if kind == "BowArrow" else None
        bow_objs.append(bow_object(kind + "Bow", kind, quiver, active=shown, extra=extra))
    bow_paths = [b["name"] for b in bow_objs]
    shown_kind = [k for k, _, s in bows if s][0]
    range_comps = [comp("ArcheryRange", bows=bow_paths, targetsToWin=goal, scoreText="Canvas/Hud/Stats/ScoreText",
                        quiverText="Canvas/Hud/Stats/QuiverText", winPage="Canvas/WinPage", losePage="Canvas/LosePage", loseMessage="Canvas/LosePage/Panel/Message",
                        pausePage="Canvas/PausePage", howToPage="Canvas/HowToPage", winDelay=1.0, lastArrowGrace=LAST_ARROW_GRACE,
                        rangeCamera="Main Camera", rangeHalfWidth=RANGE_HALF_WIDTH)]
    if selector:
        range_comps.append(comp("BowSelector", bows=bow_paths))
    canvas = obj("Canvas", None, [comp("Canvas"), comp("CanvasScaler", referenceResolution=[1280, 720], matchWidthOrHeight=0.5),
                                  comp("AutoCanvasScalar")],
                 [hud(number, selector)] + pages(scene, number, shown_kind, goal, selector))
    objects = [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("TimeScale", None, [comp("timescale1")]),
        obj("LevelDecider", None, [comp("LevelDeciderScript")]),
        range_camera(),
        pool(),
        obj("Arrows", (0, 0, 0)),
    ] + scenery() + spawners() + bow_objs + [obj("Range", None, range_comps), canvas]
    put_scene(scene, objects + G.sound_objects("music_range"))


def build_all():
    arrow_template("Arrow", [0.55, 0.36, 0.18, 1], [0.9, 0.2, 0.2, 1])
    arrow_template("Mavla Arrow", [0.78, 0.6, 0.2, 1], [1, 0.95, 0.9, 1])
    bow_arrow_template()
    target_template()
    for args in LEVELS:
        level(*args)
    genfiles.add_to_build(ROOT, files, [name for name, *_ in LEVELS])


def main():
    return genfiles.run(ROOT, build_all, files, MANIFEST, unlisted=(genfiles.BUILD_LIST,))


if __name__ == "__main__":
    sys.exit(main())
