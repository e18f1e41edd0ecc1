"""The skeletons of the sword fights: the two-sided defender, the patta
warrior, the sword and spear soldiers, the hound, the bat and the crocodile.
Each is drawn from simple shapes on a few bones, with every animation that
the fighters and the two heroes play. Used by tools/gen_fight.py.

Bones hang down at rotation 0 (limbs) or point up (torso, head); a positive
rotation turns counter-clockwise, so on a figure facing +x it swings a limb
forward. Keyed values add to the setup pose.
"""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOLDIER = os.path.join(os.path.dirname(HERE), "content", "skeletons", "soldier.json")


def keys(*pairs, channel="rotation"):
    return [{"time": t, channel: v} for t, v in pairs]


def merge(*timelines):
    """Bone timelines with several channels: the keys of each channel kept in time order."""
    out = []
    for tl in timelines:
        out += tl
    out.sort(key=lambda k: k["time"])
    return out


def anim(duration, bones):
    return {"duration": duration, "bones": bones}


# ---------------------------------------------------------------- people

def recolour(shapes, palette):
    out = []
    for s in shapes:
        s = dict(s)
        s["color"] = palette.get(s["color"], s["color"])
        out.append(s)
    return out


def person(palette, weapon, extras=(), drop_spear=True):
    """A person on the soldier's bones, recoloured, with his own weapon."""
    with open(SOLDIER) as f:
        base = json.load(f)
    bones = [b for b in base["bones"] if not (drop_spear and b["name"] == "spear")]
    shapes = [s for s in base["shapes"] if not (drop_spear and s["bone"] == "spear")]
    shapes = recolour(shapes, palette)
    new_bones, new_shapes = weapon
    bones += new_bones
    shapes += new_shapes
    shapes += list(extras)
    return bones, shapes


def sword(bone, parent, colour="#d7dde3", hilt="#d7b04a", length=0.85, order=60, rotation=0):
    return ([{"name": bone, "parent": parent, "y": -0.04, "rotation": rotation, "length": length}], [
        {"bone": bone, "kind": "polygon", "points": [[0.08, -0.035], [length, -0.02], [length + 0.1, 0.0], [length, 0.02], [0.08, 0.035]],
         "color": colour, "order": order},
        {"bone": bone, "kind": "line", "from": [0.1, 0], "to": [length, 0], "width": 0.012, "color": "#9aa3ab", "order": order + 1},
        {"bone": bone, "kind": "roundrect", "x": 0.07, "y": 0, "width": 0.035, "height": 0.16, "radius": 0.012, "color": hilt,
         "order": order + 2},
        {"bone": bone, "kind": "roundrect", "x": -0.02, "y": 0, "width": 0.14, "height": 0.04, "radius": 0.015, "color": "#5a3a22",
         "order": order + 3}])


def spear(bone="spear", parent="handF"):
    return ([{"name": bone, "parent": parent, "y": -0.04, "length": 1.5}], [
        {"bone": bone, "kind": "line", "from": [-0.55, 0], "to": [0.95, 0], "width": 0.04, "color": "#7a5230", "order": 60},
        {"bone": bone, "kind": "polygon", "points": [[0.93, -0.05], [1.14, 0], [0.93, 0.05], [0.9, 0]], "color": "#d0d7de", "order": 61},
        {"bone": bone, "kind": "polygon", "points": [[0.86, 0.0], [0.82, 0.09], [0.9, 0.03]], "color": "#b33a2a", "order": 62}])


def patta_blade():
    # The patta: a long straight blade that grows out of a gauntlet over the fist.
    return ([{"name": "patta", "parent": "handF", "y": -0.03, "length": 1.0}], [
        {"bone": "patta", "kind": "roundrect", "x": 0.02, "y": 0, "width": 0.2, "height": 0.14, "radius": 0.04, "color": "#b8892e",
         "order": 60},
        {"bone": "patta", "kind": "polygon", "points": [[0.1, -0.03], [1.0, -0.025], [1.12, 0.0], [1.0, 0.025], [0.1, 0.03]],
         "color": "#e8edf2", "order": 61},
        {"bone": "patta", "kind": "line", "from": [0.12, 0], "to": [1.0, 0], "width": 0.01, "color": "#a6afb8", "order": 62}])


def turban(colour, jewel="#d23a3a"):
    return [
        {"bone": "head", "kind": "polygon", "points": [[-0.15, 0.16], [-0.14, 0.27], [-0.06, 0.34], [0.05, 0.35], [0.13, 0.3],
                                                         [0.16, 0.22], [0.15, 0.17]], "color": colour, "order": 41},
        {"bone": "head", "kind": "line", "from": [-0.13, 0.22], "to": [0.15, 0.27], "width": 0.02, "color": "#00000030", "order": 42},
        {"bone": "head", "kind": "circle", "x": 0.11, "y": 0.26, "radius": 0.025, "color": jewel, "order": 43},
        {"bone": "head", "kind": "polygon", "points": [[0.02, 0.34], [0.0, 0.45], [0.06, 0.35]], "color": "#ffffffd0", "order": 44}]


def cape(colour):
    return [{"bone": "torso", "kind": "polygon", "points": [[-0.12, 0.52], [-0.3, -0.3], [-0.05, -0.36], [0.02, 0.5]],
             "color": colour, "order": 0}]


# A person's moves, on the soldier's bone names.
def stand_pose(duration=1.2, guard=10):
    h = duration / 2
    return anim(duration, {
        "torso": keys((0, 0), (h, 2), (duration, 0)),
        "head": keys((0, 0), (h, -2), (duration, 0)),
        "armF": keys((0, guard), (h, guard + 5), (duration, guard)),
        "foreF": keys((0, 25), (h, 30), (duration, 25)),
        "armB": keys((0, -8), (h, -12), (duration, -8)),
        "hip": keys((0, 0), (h, -0.012), (duration, 0), channel="y"),
        "thighF": keys((0, 8)), "thighB": keys((0, -8)), "shinB": keys((0, -4))})


def run_pose(duration=0.6, swing=35):
    q = duration / 4
    return anim(duration, {
        "thighF": keys((0, swing), (2 * q, -swing), (duration, swing)),
        "shinF": keys((0, -20), (q, -70), (2 * q, -10), (3 * q, -35), (duration, -20)),
        "thighB": keys((0, -swing), (2 * q, swing), (duration, -swing)),
        "shinB": keys((0, -10), (q, -35), (2 * q, -20), (3 * q, -70), (duration, -10)),
        "armF": keys((0, -30), (2 * q, 35), (duration, -30)),
        "foreF": keys((0, 60)),
        "armB": keys((0, 35), (2 * q, -30), (duration, 35)),
        "foreB": keys((0, 60)),
        "torso": keys((0, -8)),
        "hip": keys((0, 0), (q, 0.05), (2 * q, 0), (3 * q, 0.05), (duration, 0), channel="y")})


def slash_pose(duration=0.5, arm="armF", fore="foreF", lunge=True):
    a = {
        arm: keys((0, 10), (duration * 0.3, 165), (duration * 0.55, -25), (duration, 10)),
        fore: keys((0, 10), (duration * 0.3, 30), (duration * 0.55, 0), (duration, 10)),
        "torso": keys((0, 0), (duration * 0.3, 10), (duration * 0.55, -14), (duration, 0)),
        "head": keys((0, 0), (duration * 0.55, -6), (duration, 0))}
    if lunge:
        a["thighF"] = keys((0, 5), (duration * 0.55, 35), (duration, 5))
        a["shinF"] = keys((0, 0), (duration * 0.55, -25), (duration, 0))
        a["thighB"] = keys((0, -5), (duration * 0.55, -25), (duration, -5))
        a["hip"] = keys((0, 0), (duration * 0.55, 0.12), (duration, 0), channel="x")
    return anim(duration, a)


def thrust_pose(duration=0.5, weapon_lift=0):
    # A straight thrust: the arm swings level and the body lunges after it.
    return anim(duration, {
        "armF": keys((0, 20), (duration * 0.25, -10), (duration * 0.5, 85 + weapon_lift), (duration, 20)),
        "foreF": keys((0, 30), (duration * 0.25, 60), (duration * 0.5, 0), (duration, 30)),
        "armB": keys((0, -10), (duration * 0.5, -40), (duration, -10)),
        "torso": keys((0, 0), (duration * 0.5, -18), (duration, 0)),
        "thighF": keys((0, 5), (duration * 0.5, 45), (duration, 5)),
        "shinF": keys((0, 0), (duration * 0.5, -30), (duration, 0)),
        "thighB": keys((0, -5), (duration * 0.5, -30), (duration, -5)),
        "hip": keys((0, 0), (duration * 0.5, 0.22), (duration, 0), channel="x")})


def flinch_pose(duration=0.45):
    return anim(duration, {
        "torso": keys((0, 0), (0.1, 18), (duration, 0)),
        "head": keys((0, 0), (0.1, 14), (duration, 0)),
        "armF": keys((0, 10), (0.1, 70), (duration, 10)),
        "armB": keys((0, -8), (0.1, 50), (duration, -8)),
        "hip": keys((0, 0), (0.1, -0.1), (duration, 0), channel="x")})


def fall_pose(duration=0.7):
    # Struck down: he falls on his back and lies there (the last pose holds).
    return anim(duration, {
        "root": merge(keys((0, 0), (duration * 0.4, 30), (duration, 84)),
                      keys((0, 0), (duration, 0.08), channel="y")),
        "torso": keys((0, 0), (duration * 0.3, 20), (duration, 6)),
        "head": keys((0, 0), (duration * 0.3, 20), (duration, 12)),
        "armF": keys((0, 10), (duration * 0.4, 120), (duration, 150)),
        "armB": keys((0, -8), (duration * 0.4, 90), (duration, 120)),
        "thighF": keys((0, 0), (duration * 0.4, 30), (duration, 15)),
        "shinF": keys((0, 0), (duration * 0.4, -40), (duration, -10))})


def jump_pose(duration=0.6):
    return anim(duration, {
        "thighF": keys((0, 0), (0.12, 55), (duration * 0.8, 20), (duration, 0)),
        "shinF": keys((0, 0), (0.12, -85), (duration * 0.8, -30), (duration, 0)),
        "thighB": keys((0, 0), (0.12, 15), (duration, 0)),
        "shinB": keys((0, 0), (0.12, -70), (duration, 0)),
        "armF": keys((0, 10), (0.12, 130), (duration, 10)),
        "armB": keys((0, 0), (0.12, -70), (duration, 0)),
        "torso": keys((0, 0), (0.12, -10), (duration, 0))})


def turn(duration, start, end):
    """The root's mirror from `start` to `end` seconds: he faces the other way and turns back."""
    return keys((0, 1), (start, 1), (start + 0.05, -1), (end, -1), (min(duration, end + 0.05), 1), channel="scaleX")


def defender():
    palette = {"#8e2b2b": "#1f6f8b", "#722222": "#17566c", "#5a1a1a": "#0f3c4c", "#8d98a3": "#c9a640",
               "#b9c3cc": "#f0d676", "#5f6a75": "#8a6d1f"}
    bones, shapes = person(palette, sword("blade", "handF", length=0.8), extras=cape("#c23b2f") + turban("#f2f2f2", "#2f8bd2"))
    sb, ss = sword("bladeB", "handB", length=0.7, order=5)
    bones += sb
    shapes += ss
    # The helmet of the soldiers' skeleton is dropped for the turban.
    shapes = [s for s in shapes if not (s["bone"] == "head" and s.get("order") in (37, 38, 39, 40))]
    strike1 = slash_pose(0.55)
    strike2 = slash_pose(0.55)
    strike2["bones"]["root"] = turn(0.55, 0.0, 0.45)
    power = anim(0.8, {
        "root": merge(turn(0.8, 0.2, 0.5), keys((0, 0), (0.2, 0.35), (0.5, 0.35), (0.8, 0), channel="y")),
        "armF": keys((0, 10), (0.15, 95), (0.65, 95), (0.8, 10)),
        "armB": keys((0, -8), (0.15, -95), (0.65, -95), (0.8, -8)),
        "foreF": keys((0, 25), (0.15, 0)), "foreB": keys((0, 0), (0.15, 0)),
        "thighF": keys((0, 0), (0.2, 40), (0.6, 40), (0.8, 0)),
        "shinF": keys((0, 0), (0.2, -70), (0.6, -70), (0.8, 0)),
        "thighB": keys((0, 0), (0.2, -20), (0.6, -20), (0.8, 0)),
        "shinB": keys((0, 0), (0.2, -60), (0.6, -60), (0.8, 0))})
    guard = stand_pose(1.4, guard=35)
    guard["bones"]["armB"] = keys((0, -35), (0.7, -40), (1.4, -35))
    guard["bones"]["foreB"] = keys((0, -25))
    return {"bones": bones, "shapes": shapes, "animations": {
        "ideal 1": guard, "left attack": strike1, "right attack": strike2, "power attack": power,
        "hit": flinch_pose(), "hit2": fall_pose(0.8)}}


def patta_warrior():
    palette = {"#8e2b2b": "#e08a1e", "#722222": "#b86d14", "#5a1a1a": "#7a3d0c", "#8d98a3": "#f4e6c8",
               "#b9c3cc": "#ffffff", "#5f6a75": "#a8742a", "#3b332b": "#f4e6c8", "#4d4338": "#fff3dc"}
    bones, shapes = person(palette, patta_blade(), extras=turban("#d8332a", "#ffd24a"))
    shapes = [s for s in shapes if not (s["bone"] == "head" and s.get("order") in (37, 38, 39, 40))]
    # Drawn facing left: the warrior turns right with a negative scale.
    bones[0] = dict(bones[0], scale=[-1, 1])
    stand = stand_pose(1.2, guard=60)
    stand["bones"]["foreF"] = keys((0, 20))
    return {"bones": bones, "shapes": shapes, "animations": {
        "Vil patta stand": stand, "Vil patta run": run_pose(0.55), "Vil patta attack": thrust_pose(0.45),
        "Vil patta jump2": jump_pose(0.6), "Vil patta hit": flinch_pose(0.5)}}


def sword_soldier():
    palette = {"#8e2b2b": "#a23030", "#5a1a1a": "#4a1414"}
    bones, shapes = person(palette, sword("blade", "handF", colour="#c8ced4", hilt="#6b5a3a", length=0.75))
    stand = stand_pose(1.1, guard=40)
    return {"bones": bones, "shapes": shapes, "animations": {
        "Vil sword stand": stand, "Vil sword run": run_pose(0.6), "Vil sword attack": slash_pose(0.55),
        "Vil sword hit": fall_pose(0.6)}}


def spear_soldier():
    palette = {"#8e2b2b": "#5d6b2a", "#722222": "#4a5621", "#5a1a1a": "#333d15", "#d7b04a": "#c0c0c0"}
    bones, shapes = person(palette, spear())
    stand = stand_pose(1.3, guard=30)
    return {"bones": bones, "shapes": shapes, "animations": {
        "Vil bhala stand": stand, "Vil bhala run": run_pose(0.65, swing=30), "Vil bhala attack": thrust_pose(0.6, weapon_lift=-10),
        "Vil bhala hit": fall_pose(0.6)}}


# ---------------------------------------------------------------- beasts

def hound():
    fur, dark, light = "#7b5a3c", "#4a3523", "#a88262"
    bones = [{"name": "root"},
             {"name": "body", "parent": "root", "y": 0.62, "rotation": 0, "length": 0.8},
             {"name": "neck", "parent": "body", "x": 0.42, "y": 0.08, "rotation": 35, "length": 0.25},
             {"name": "head", "parent": "neck", "x": 0.2, "rotation": -35, "length": 0.3},
             {"name": "jaw", "parent": "head", "x": 0.08, "y": -0.06, "length": 0.25},
             {"name": "tail", "parent": "body", "x": -0.42, "y": 0.05, "rotation": 150, "length": 0.4}]
    for name, x in (("legFF", 0.32), ("legFB", 0.26), ("legBF", -0.3), ("legBB", -0.36)):
        bones.append({"name": name, "parent": "body", "x": x, "y": -0.05, "length": 0.3})
        bones.append({"name": name + "2", "parent": name, "y": -0.3, "length": 0.28})
    shapes = []
    for name, colour, order in (("legFB", dark, 1), ("legBB", dark, 1), ("legFF", fur, 20), ("legBF", fur, 20)):
        shapes.append({"bone": name, "kind": "roundrect", "x": 0, "y": -0.15, "width": 0.11, "height": 0.34, "radius": 0.05,
                       "color": colour, "order": order})
        shapes.append({"bone": name + "2", "kind": "roundrect", "x": 0.02, "y": -0.13, "width": 0.08, "height": 0.3, "radius": 0.035,
                       "color": colour, "order": order + 1})
        shapes.append({"bone": name + "2", "kind": "roundrect", "x": 0.06, "y": -0.28, "width": 0.14, "height": 0.06, "radius": 0.03,
                       "color": "#2a1f16", "order": order + 2})
    shapes += [
        {"bone": "tail", "kind": "capsule", "from": [0, 0], "to": [0.42, 0.0], "radius": 0.04, "color": fur, "order": 5},
        {"bone": "body", "kind": "polygon", "points": [[-0.48, 0.12], [-0.3, 0.2], [0.2, 0.2], [0.5, 0.22], [0.55, 0.0], [0.3, -0.14],
                                                         [-0.2, -0.1], [-0.45, -0.06]], "color": fur, "order": 10},
        {"bone": "body", "kind": "polygon", "points": [[-0.4, 0.16], [0.45, 0.2], [0.1, 0.26], [-0.25, 0.24]], "color": dark, "order": 11},
        {"bone": "body", "kind": "polygon", "points": [[0.0, -0.1], [0.45, -0.05], [0.3, -0.13]], "color": light, "order": 12},
        {"bone": "neck", "kind": "roundrect", "x": 0.12, "y": 0, "width": 0.3, "height": 0.2, "radius": 0.08, "color": fur, "order": 13},
        {"bone": "neck", "kind": "roundrect", "x": 0.12, "y": 0.0, "width": 0.08, "height": 0.22, "radius": 0.02, "color": "#b52a2a",
         "order": 14},
        {"bone": "jaw", "kind": "polygon", "points": [[-0.02, 0.02], [0.26, 0.0], [0.24, -0.05], [0.0, -0.06]], "color": dark, "order": 15},
        {"bone": "jaw", "kind": "polygon", "points": [[0.05, 0.02], [0.07, 0.06], [0.09, 0.02], [0.17, 0.01], [0.19, 0.05], [0.21, 0.0]],
         "color": "#ffffff", "order": 16},
        {"bone": "head", "kind": "polygon", "points": [[-0.08, -0.05], [-0.05, 0.1], [0.1, 0.12], [0.36, 0.02], [0.37, -0.04], [0.05, -0.06]],
         "color": fur, "order": 17},
        {"bone": "head", "kind": "polygon", "points": [[-0.06, 0.08], [-0.1, 0.26], [0.04, 0.11]], "color": dark, "order": 18},
        {"bone": "head", "kind": "circle", "x": 0.36, "y": 0.0, "radius": 0.035, "color": "#1a1a1a", "order": 19},
        {"bone": "head", "kind": "circle", "x": 0.12, "y": 0.06, "radius": 0.025, "color": "#ffd84a", "order": 19},
        {"bone": "head", "kind": "circle", "x": 0.125, "y": 0.06, "radius": 0.012, "color": "#1a1a1a", "order": 19}]
    run = anim(0.4, {
        "legFF": keys((0, 45), (0.2, -35), (0.4, 45)), "legFB": keys((0, 30), (0.2, -45), (0.4, 30)),
        "legBF": keys((0, -40), (0.2, 40), (0.4, -40)), "legBB": keys((0, -25), (0.2, 50), (0.4, -25)),
        "legFF2": keys((0, 0), (0.1, 40), (0.2, 0)), "legBF2": keys((0, 0), (0.3, 40), (0.4, 0)),
        "body": merge(keys((0, 0), (0.1, 4), (0.2, 0), (0.3, -4), (0.4, 0)),
                      keys((0, 0), (0.1, 0.06), (0.2, 0), (0.3, 0.06), (0.4, 0), channel="y")),
        "tail": keys((0, 0), (0.2, -20), (0.4, 0)), "jaw": keys((0, -8))})
    attack = anim(0.5, {
        "body": merge(keys((0, 0), (0.2, -8), (0.35, 10), (0.5, 0)),
                      keys((0, 0), (0.2, -0.06), (0.35, 0.25), (0.5, 0), channel="x")),
        "neck": keys((0, 0), (0.2, 15), (0.35, -25), (0.5, 0)),
        "jaw": keys((0, 0), (0.2, -40), (0.35, -5), (0.5, 0)),
        "legFF": keys((0, 0), (0.35, 60), (0.5, 0)), "legFB": keys((0, 0), (0.35, 50), (0.5, 0)),
        "legBF": keys((0, 0), (0.35, -40), (0.5, 0)), "tail": keys((0, 0), (0.2, 25), (0.5, 0))})
    die = anim(0.5, {
        "body": merge(keys((0, 0), (0.5, -0.42), channel="y"), keys((0, 0), (0.2, 10), (0.5, -4))),
        "neck": keys((0, 0), (0.5, -45)), "jaw": keys((0, 0), (0.5, -25)),
        "legFF": keys((0, 0), (0.5, 80)), "legFB": keys((0, 0), (0.5, 70)), "legBF": keys((0, 0), (0.5, -80)),
        "legBB": keys((0, 0), (0.5, -70)), "tail": keys((0, 0), (0.5, 30))})
    return {"bones": bones, "shapes": shapes, "animations": {"Hound Run": run, "Hound Attack": attack, "Hound Die": die}}


def bat():
    skin, wing, dark = "#4b3a5c", "#6a4f86", "#2b2036"
    bones = [{"name": "root"}, {"name": "body", "parent": "root", "y": 0.0, "length": 0.3},
             {"name": "wingF", "parent": "body", "x": 0.02, "y": 0.06, "length": 0.6},
             {"name": "wingB", "parent": "body", "x": -0.02, "y": 0.08, "length": 0.6}]
    membrane = [[0, 0], [0.15, 0.22], [0.35, 0.3], [0.62, 0.32], [0.56, 0.16], [0.46, 0.06], [0.34, 0.1], [0.22, -0.02], [0.1, 0.06]]
    shapes = [
        {"bone": "wingB", "kind": "polygon", "points": [[-x, y] for x, y in membrane], "color": dark, "order": 1},
        {"bone": "body", "kind": "polygon", "points": [[-0.14, -0.08], [0.12, -0.1], [0.16, 0.08], [0.05, 0.18], [-0.12, 0.14]],
         "color": skin, "order": 5},
        {"bone": "body", "kind": "polygon", "points": [[0.02, 0.14], [0.04, 0.3], [0.1, 0.16]], "color": skin, "order": 6},
        {"bone": "body", "kind": "polygon", "points": [[0.1, 0.12], [0.16, 0.27], [0.16, 0.11]], "color": skin, "order": 6},
        {"bone": "body", "kind": "circle", "x": 0.1, "y": 0.08, "radius": 0.03, "color": "#ff3a3a", "order": 7},
        {"bone": "body", "kind": "polygon", "points": [[0.1, -0.02], [0.12, -0.07], [0.14, -0.02]], "color": "#ffffff", "order": 7},
        {"bone": "wingF", "kind": "polygon", "points": membrane, "color": wing, "order": 10},
        {"bone": "wingF", "kind": "line", "from": [0, 0], "to": [0.62, 0.32], "width": 0.02, "color": dark, "order": 11}]
    fly = anim(0.3, {
        "wingF": keys((0, 35), (0.15, -40), (0.3, 35)), "wingB": keys((0, -35), (0.15, 40), (0.3, -35)),
        "body": keys((0, 0), (0.15, 0.06), (0.3, 0), channel="y")})
    attack = anim(0.45, {
        "wingF": keys((0, 35), (0.2, 70), (0.3, -40), (0.45, 35)), "wingB": keys((0, -35), (0.2, -70), (0.3, 40), (0.45, -35)),
        "body": merge(keys((0, 0), (0.25, -35), (0.45, 0)), keys((0, 0), (0.25, -0.3), (0.45, 0), channel="y"),
                      keys((0, 0), (0.25, 0.25), (0.45, 0), channel="x"))})
    hit = anim(0.4, {
        "root": merge(keys((0, 0), (0.4, 260)), keys((0, 0), (0.4, -1.2), channel="y")),
        "wingF": keys((0, 35), (0.1, 90)), "wingB": keys((0, -35), (0.1, -90))})
    return {"bones": bones, "shapes": shapes, "animations": {"Fly": fly, "Attack": attack, "Hit": hit}}


def crocodile():
    hide, belly, dark = "#4f7d3a", "#c9c98a", "#2f5224"
    bones = [{"name": "root"}, {"name": "body", "parent": "root", "y": 0.26, "length": 0.9},
             {"name": "head", "parent": "body", "x": 0.55, "y": 0.02, "length": 0.6},
             {"name": "jaw", "parent": "head", "x": 0.0, "y": -0.06, "length": 0.6},
             {"name": "tail", "parent": "body", "x": -0.55, "y": 0.0, "rotation": 180, "length": 0.5},
             {"name": "tail2", "parent": "tail", "x": 0.5, "length": 0.5}]
    for name, x in (("legF", 0.35), ("legB", -0.35), ("legF2", 0.3), ("legB2", -0.4)):
        bones.append({"name": name, "parent": "body", "x": x, "y": -0.1, "length": 0.2})
    shapes = []
    for name, colour, order in (("legF2", dark, 1), ("legB2", dark, 1), ("legF", hide, 20), ("legB", hide, 20)):
        shapes.append({"bone": name, "kind": "roundrect", "x": 0.03, "y": -0.08, "width": 0.1, "height": 0.2, "radius": 0.04,
                       "color": colour, "order": order})
        shapes.append({"bone": name, "kind": "roundrect", "x": 0.07, "y": -0.16, "width": 0.16, "height": 0.05, "radius": 0.02,
                       "color": colour, "order": order + 1})
    shapes += [
        {"bone": "tail", "kind": "polygon", "points": [[0, 0.12], [0.5, 0.08], [0.5, -0.08], [0, -0.12]], "color": hide, "order": 3},
        {"bone": "tail2", "kind": "polygon", "points": [[0, 0.08], [0.5, 0.0], [0, -0.08]], "color": hide, "order": 3},
        {"bone": "body", "kind": "roundrect", "x": 0, "y": 0, "width": 1.2, "height": 0.3, "radius": 0.13, "color": hide, "order": 5},
        {"bone": "body", "kind": "roundrect", "x": 0, "y": -0.09, "width": 1.0, "height": 0.1, "radius": 0.05, "color": belly, "order": 6}]
    for i in range(6):
        shapes.append({"bone": "body", "kind": "polygon", "points": [[-0.5 + i * 0.18, 0.14], [-0.44 + i * 0.18, 0.22], [-0.38 + i * 0.18, 0.14]],
                       "color": dark, "order": 7})
    shapes += [
        {"bone": "jaw", "kind": "polygon", "points": [[0, 0.0], [0.6, -0.01], [0.6, -0.06], [0, -0.08]], "color": hide, "order": 8},
        {"bone": "jaw", "kind": "polygon", "points": [[0.1, 0.0], [0.13, 0.05], [0.16, 0.0], [0.3, 0.0], [0.33, 0.05], [0.36, 0.0],
                                                        [0.48, 0.0], [0.51, 0.05], [0.54, 0.0]], "color": "#ffffff", "order": 9},
        {"bone": "head", "kind": "polygon", "points": [[0, -0.06], [0, 0.12], [0.2, 0.15], [0.62, 0.04], [0.62, -0.04]], "color": hide,
         "order": 10},
        {"bone": "head", "kind": "circle", "x": 0.16, "y": 0.14, "radius": 0.05, "color": "#e7d95a", "order": 11},
        {"bone": "head", "kind": "roundrect", "x": 0.16, "y": 0.14, "width": 0.02, "height": 0.07, "radius": 0.01, "color": "#1a1a1a",
         "order": 12}]
    run = anim(0.5, {
        "legF": keys((0, 35), (0.25, -35), (0.5, 35)), "legB": keys((0, -35), (0.25, 35), (0.5, -35)),
        "legF2": keys((0, -35), (0.25, 35), (0.5, -35)), "legB2": keys((0, 35), (0.25, -35), (0.5, 35)),
        "tail": keys((0, 8), (0.25, -8), (0.5, 8)), "tail2": keys((0, -12), (0.25, 12), (0.5, -12)),
        "body": keys((0, 0), (0.25, 3), (0.5, 0))})
    attack = anim(0.6, {
        "head": keys((0, 0), (0.2, 22), (0.32, -4), (0.6, 0)),
        "jaw": keys((0, 0), (0.2, -38), (0.32, 0), (0.6, 0)),
        "body": merge(keys((0, 0), (0.32, 0.2), (0.6, 0), channel="x")),
        "tail": keys((0, 0), (0.32, -15), (0.6, 0))})
    die = anim(0.9, {
        "root": merge(keys((0, 1), (0.6, -1), channel="scaleY"), keys((0, 0), (0.6, 0.52), channel="y")),
        "jaw": keys((0, 0), (0.6, -20)), "legF": keys((0, 0), (0.9, 50)), "legB": keys((0, 0), (0.9, -50)),
        "tail": keys((0, 0), (0.9, 20))})
    return {"bones": bones, "shapes": shapes, "animations": {"Crock run": run, "Crock attack": attack, "Crock die": die}}


SKELETONS = {"defender": defender, "patta": patta_warrior, "vilsword": sword_soldier, "vilbhala": spear_soldier,
             "hound": hound, "bat": bat, "croc": crocodile}
