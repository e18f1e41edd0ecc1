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
import math
import json
import os
import sys

import genfiles

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_menus as base  # noqa: E402

ROOT = base.ROOT
MANIFEST = "tools/ride_generated.txt"
# Upright phones see at least this many units across, so the road ahead, its
# gaps and spikes, come into view in time (wider screens keep their view).
VIEW_MIN_WIDTH = 9.6
VIEW_MAX_ZOOM = 1.55  # past this a 20:9 phone would see beneath the ground

files = {}  # path relative to ROOT -> bytes


def put_json(rel, data, compact=False):
    if compact:
        files[rel] = (json.dumps(data, separators=(",", ":"), ensure_ascii=False) + "\n").encode("utf-8")
    else:
        files[rel] = (json.dumps(data, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def put_scene(name, objects):
    files["content/scenes/%s.json" % name] = genfiles.scene_bytes(name, objects)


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


# ---------------------------------------------------------------- shared pieces

comp, obj, spr, rect, fill, ui, text, image = base.comp, base.obj, base.spr, base.rect, base.fill, base.ui, base.text, base.image

# The runner's words stand on the open sky, over white clouds and snow caps
# too: a dark rim keeps them readable on all of it.
TEXT_RIM = [0.05, 0.08, 0.15, 0.9]


def rimmed(o):
    for c in o["components"]:
        if c["type"] == "Text":
            c["outline"] = TEXT_RIM
    return o
pill_button, calls, shortcut, page, canvas = base.pill_button, base.calls, base.shortcut, base.page, base.canvas
GREEN, GREEN_DOWN, ORANGE, ORANGE_DOWN = base.GREEN, base.GREEN_DOWN, base.ORANGE, base.ORANGE_DOWN
BLUE, BLUE_DOWN, GREY, GREY_DOWN, SOFT, GOLD = base.BLUE, base.BLUE_DOWN, base.GREY, base.GREY_DOWN, base.SOFT, base.GOLD

KILL_Y = -9.0


def sprite(name, data):
    files["content/sprites/%s.json" % name] = (json.dumps(data, separators=(",", ":")) + "\n").encode("utf-8")


def star_row(n, size=1.0, gap=1.15, bridge=0.03):
    """n gold stars side by side as one outline: each star's right arm is
    joined to the next one's left arm by a hairline bridge."""
    def point(k, i):
        cx = (k - (n - 1) / 2.0) * gap * size
        r = 0.5 * size if i % 2 == 0 else 0.21 * size
        a = math.radians(90 + 36 * i)
        return [round(cx + r * math.cos(a), 4), round(r * math.sin(a), 4)]

    def lowered(p):
        return [p[0], round(p[1] - bridge, 4)]

    def walk(k):
        # Counter-clockwise from after the left arm (point 2) back to it.
        pts = []
        for i in (3, 4, 5, 6, 7, 8, 9, 0, 1, 2):
            if i == 8 and k + 1 < n:
                pts += [lowered(point(k, 8)), lowered(point(k + 1, 2))] + walk(k + 1) + [point(k, 8)]
            else:
                pts.append(point(k, i))
        return pts
    return walk(0)


def star_sprites():
    for n in (1, 2, 3):
        sprite("ride_stars_%d" % n, {"shape": "polygon", "color": "#ffc83d", "points": star_row(n), "pixelsPerUnit": 128})


def hud_button(name, pos, label, click, keys, anchor=(1, 1), w=150, h=64, color=GREY, down=GREY_DOWN):
    return pill_button(name, pos, w, h, label, color, down, click, anchor=anchor, font=24, keys=keys)


def round_pad(name, anchor, pos, label, color, press=None, release=None, click=None, keys=None, size=150):
    b = comp("Button", normalColor=color, pressedColor=[min(1, c * 1.35) for c in color[:3]] + [0.95])
    if press:
        b["onPress"] = press
    if release:
        b["onRelease"] = release
    if click:
        b["onClick"] = click
    return ui(name, rect(anchor=anchor, size=(size, size), pos=pos), comp("Image", sprite="ui_circle", color=color), b,
              *shortcut(keys), children=[text("Label", rect(size=(size, 40)), label, size=24, bold=True)])


def pause_pages(owner, component, resume="GamePausePlay", home="GamePauseHome", restart="GamePauseRestart"):
    pause = page("PausePage", 520, 430, "Paused", GOLD, [
        pill_button("Resume", (0, 60), 340, 80, "Resume", GREEN, GREEN_DOWN, calls((owner, component, resume)), font=32,
                    keys="Submit"),
        pill_button("Restart", (0, -40), 340, 70, "Restart", ORANGE, ORANGE_DOWN, calls((owner, component, restart)), font=28),
        pill_button("Home", (0, -130), 340, 70, "Level map" if component == "KitPages" else "Main menu", BLUE, BLUE_DOWN,
                    calls((owner, component, home)), font=28, keys="back")])
    base.page_sound(pause, open="page_open", close="page_close")
    return pause


def one_row(o):
    for c in o["components"]:
        if c["type"] == "Text":
            c.update(wrap=False, shrink=True)
    return o


def howto_page(owner, lines):
    # A plain line, or an action with what works it now: its keys, then its gamepad
    # button, each from a named input as the player has bound it.
    step = 46 if len(lines) <= 5 else 40
    kids = []
    for i, l in enumerate(lines):
        y = 110 - step * i if len(lines) <= 5 else 122 - step * i
        # Each line keeps to its row, drawn a little smaller where it would
        # break onto the next one.
        if isinstance(l, str):
            kids.append(one_row(text("Line%d" % i, rect(size=(560, 40), pos=(0, y)), l, size=25, color=SOFT)))
            continue
        line, keys, pad = l
        kids += [one_row(text("Line%d" % i, rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(300, 40), pos=(-285, y)), line,
                              size=22, color=SOFT, align="middleLeft")),
                 base.input_label("Keys%d" % i, rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(150, 40), pos=(20, y)), keys,
                                  "keys", size=18, color=GOLD, align="middleLeft", bold=True),
                 base.input_label("Pad%d" % i, rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(120, 40), pos=(172, y)), pad,
                                  "pad", size=18, color=SOFT, align="middleLeft", bold=True)]
    kids.append(pill_button("Play", (0, -170), 300, 74, "Got it", GREEN, GREEN_DOWN, calls((owner, "KitPages", "howtoPausePlay")),
                            font=30, keys="Submit"))
    return page("HowToPage", 620, 480, "How to play", GOLD, kids)


def level_tag(label):
    return image("LevelTag", rect(anchor=(0.5, 1), pivot=(0.5, 1), size=(360, 56), pos=(0, -20)), base.panel_sprite(360, 56, 28),
                 [0.03, 0.06, 0.12, 0.62], children=[text("Name", rect(size=(360, 56)), label, size=24, bold=True)])


def camera(target, follower="CameraController"):
    cam = base.camera([comp("KeepViewWidth", minWidth=VIEW_MIN_WIDTH, maxZoom=VIEW_MAX_ZOOM), comp(follower, target=target),
                       comp("CameraShakenew")])
    cam["position"] = [0, 1.6, -10]
    return cam


def ground_block(name, x0, x1, top=0.0, depth=7.0, tag="Ground", colour=None):
    w = x1 - x0
    return obj(name, ((x0 + x1) / 2.0, top), [
        comp("BoxCollider2D", size=[w, depth], offset=[0, -depth / 2.0], friction=0)], [
        spr("Soil", (0, -depth / 2.0), "soil", "Ground", 0, scale=(w, depth), color=colour),
        spr("Grass", (0, -0.12), "grass", "Ground", 2, scale=(w + 0.16, 1))], tag=tag, layer="Ground")


def kill_plane(x0, x1, page_path):
    return obj("KillPlane", ((x0 + x1) / 2.0, KILL_Y), [
        comp("BoxCollider2D", isTrigger=True, size=[x1 - x0 + 40, 2.0]),
        comp("hitOver", gameOverScreen=page_path)], tag="KillPlane", layer="Hazard")


def spikes(name, x, page_path, y=0.0):
    return {"template": "GameOverObstacle", "name": name, "position": [x, y, 0],
            "fields": {"hitOver": {"gameOverScreen": page_path}}}


def finish_line(x, y, page_path, width=1.0):
    return obj("FinishLine", (x, y), [
        comp("BoxCollider2D", isTrigger=True, size=[width, 6.0], offset=[0, 3.0]),
        comp("HitOver1", gameOverScreen=page_path)], [
        spr("Pole", (0, 0), "pole", "Default", 0, scale=(1.4, 1.3)),
        spr("Flag", (0.1, 4.1), "flag_goal", "Default", 1)], layer="Goal")


def flat_scene(n, objects, canvas_kids, pages_owner=None):
    win, lose, owner = base.flat_pages(n)
    return objects + [owner], canvas_kids + [lose, win]


# ---------------------------------------------------------------- runner

RUN_SPEED = 8.0
RUN_JUMP = 700.0
RUN_GRAVITY = 3.0


def runner_templates():
    hero = obj("Runner", None, [
        comp("Body2D", bodyType="dynamic", gravityScale=RUN_GRAVITY, freezeRotation=True, mass=1),
        comp("CapsuleCollider2D", size=[0.7, 1.8], offset=[0, 0.9], friction=0),
        comp("SkeletonAnimation", skeleton="runner", animation="G RUN", loop=True, mix=0.08),
        comp("SkeletonRenderer", sortingLayerName="Character", sortingOrder=3),
        comp("playerS", maxSpeed=RUN_SPEED, jumpForce=RUN_JUMP, groundCheck="Runner/GroundCheck", whatIsGround=["Ground"]),
        comp("PlayerMovement", timerText="/Canvas/Hud/Timer"),
        comp("RunnerGameOver")], [
        obj("GroundCheck", (0, -0.02)),
        obj("CameraTarget", (0, 1.6)),
        obj("Dust", (-0.3, 0.1), [comp("ParticleSystem", looping=True, playOnAwake=True, startLifetime=0.35, startLifetimeMax=0.6,
                                      startSpeed=1.0, startSpeedMax=2.5, startSize=0.12, startSizeMax=0.28, endSizeFactor=0.2,
                                      startColor=[0.85, 0.75, 0.55, 0.8], endColor=[0.85, 0.75, 0.55, 0], gravityModifier=-0.1,
                                      rateOverTime=40, spreadAngle=40, shapeRadius=0.15, sortingLayerName="Foreground",
                                      sortingOrder=2)]),
        obj("Trail", (-0.15, 1.0), [comp("TrailRenderer", time=0.25, startWidth=0.4, endWidth=0.0, startColor=[1, 0.9, 0.5, 0.35],
                                         endColor=[1, 0.6, 0.2, 0], minVertexDistance=0.1)])],
        tag="Player", layer="Player")
    put_json("content/templates/Runner.json", hero, compact=True)


def runner_level(n, layout, label, lines):
    win, lose, owner = base.flat_pages(n)
    # The timed run shows its grade on the win page and the page itself as "Next".
    win["name"] = "Next"
    win["active"] = True  # found by name at the start, then hidden until the goal
    for b in win["children"]:
        for c in b["components"]:
            for ev in ("onClick",):
                for call in c.get(ev, []):
                    call["target"] = "Canvas/Next"
    win["children"][0]["name"] = "NextLevel"
    win["fields"] = {"Panel/Star%d:Image" % i: {"sprite": "ui_star_off"} for i in (1, 2, 3)}
    # Each grade is one picture of that many stars over the page's dim ones.
    win["children"] += [image("star%d" % k, rect(size=(((k - 1) * 1.15 + 1) * 100, 100), pos=(-120 + (k - 1) * 60, 96)),
                              "ride_stars_%d" % k) for k in (1, 2, 3)]
    lose_path = "Canvas/LosePage"
    objs, end_x = layout(lose_path)
    hero = {"template": "Runner", "name": "Runner", "position": [0, 0.05, 0]}
    goal = obj("Goal", (end_x, 0), [comp("BoxCollider2D", isTrigger=True, size=[1.0, 8.0], offset=[0, 4.0])], [
        spr("Pole", (0, 0), "pole", "Default", 0, scale=(1.4, 1.3)),
        spr("Flag", (0.1, 4.1), "flag_goal", "Default", 1)], layer="Goal")
    wall = obj("EndWall", (end_x + 9, 0), [comp("BoxCollider2D", size=[1, 12], offset=[0, 6])], layer="Ground")
    hud = ui("Hud", fill(), base.on_screen_controls(), children=[
        rimmed(text("Timer", rect(anchor=(0, 1), pivot=(0, 1), size=(320, 50), pos=(24, -20)), "TIME: 0", size=30, bold=True,
                    align="middleLeft")),
        rimmed(text("RunnerText", rect(size=(900, 90), pos=(0, 170)), label, size=60, color=GOLD, bold=True)),
        rimmed(text("Instructions", rect(size=(900, 50), pos=(0, 100)), "He runs on his own: Space or (A) jumps, again in mid-air",
                    size=28, color="#ffffff")),
        rimmed(text("GameOverText", rect(size=(900, 80), pos=(0, 30)), "GAME OVER", size=56, color="#ff6b6b", bold=True)),
        hud_button("PauseButton", (-96, -52), "Pause", calls(("Pages", "KitPages", "GamePauseStop")), "Pause"),
        hud_button("HelpButton", (-256, -52), "Help", calls(("Pages", "KitPages", "howtoPageFun")), "Help", w=140),
        round_pad("JumpButton", (1, 0), (-108, 108), "JUMP", [0.12, 0.42, 0.22, 0.7], press=calls(("Runner", "playerS", "Jump")),
                  keys="PadJump")])
    put_scene("Level%dFinal" % n, base.sound_objects("music_ride") + [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("LevelSettings", None, [comp("timescale1")]),
        camera("Runner/CameraTarget"), hero] + objs + [goal, wall, owner,
        obj("Gui", None, [comp("GUIManager", gameOverText="Canvas/Hud/GameOverText", instructionsText="Canvas/Hud/Instructions",
                               runnerText="Canvas/Hud/RunnerText")]),
        obj("Particles", None, [comp("ParticleSystemManager", particleSystems=["Runner/Dust"])]),
        obj("Pages", None, [comp("KitPages", PausePage="Canvas/PausePage", howtopage="Canvas/HowToPage",
                                  pauseButton="Canvas/Hud/PauseButton")]),
        canvas([level_tag("Flat series - level %d" % n), hud, pause_pages("Pages", "KitPages"), howto_page("Pages", lines),
                lose, win])])
    return end_x


def run_course(pieces):
    """A runner course from ("run", metres), ("spikes", metres), ("gap", width)
    pieces; also gives where each jump is needed, for the demos."""
    hazards = []

    def build(lose):
        objs, x, start, k = [], -8.0, -8.0, 0
        for kind, v in pieces:
            if kind == "run":
                x += v
            elif kind == "spikes":
                k += 1
                objs.append(spikes("Spikes%d" % k, x, lose))
                hazards.append(x)
                x += v
            elif kind == "gap":
                k += 1
                objs.append(ground_block("Ground%d" % k, start, x))
                hazards.append(x + v / 2.0)
                start = x + v
                x = start
        k += 1
        objs.append(ground_block("Ground%d" % k, start, x + 20))
        objs.append(kill_plane(-10, x + 20, lose))
        return objs, x
    build.hazards = hazards
    return build


# ---------------------------------------------------------------- demos

FRAME = 1.0 / 60
GAME_SPEED = 1.09  # the levels run at the game's normal time scale


def put_demo(name, scene, events, end):
    """A recorded input file: `events` maps a frame to its list of events."""
    lines = [json.dumps({"format": "game-input", "version": 1, "scene": scene, "window": [1280, 720], "seed": 20261224,
                         "start": {"pointer": [0.0, 0.0]}}, separators=(",", ":"))]
    for f in sorted(events):
        lines.append(json.dumps({"f": f, "e": events[f]}, separators=(",", ":")))
    lines.append(json.dumps({"end": end}, separators=(",", ":")))
    files["content/demos/%s.rec" % name] = ("\n".join(lines) + "\n").encode("utf-8")


def tap(events, frame, key, hold=3):
    events.setdefault(frame, []).append(["kd", key])
    events.setdefault(frame + hold, []).append(["ku", key])


def hold(events, first, last, key):
    events.setdefault(first, []).append(["kd", key])
    events.setdefault(last, []).append(["ku", key])


def runner_demos(n, course, end_x):
    """The win: a jump a little before every spike and over every gap, then
    the win page's next button; the loss: no jump at all."""
    per_frame = RUN_SPEED * GAME_SPEED * FRAME
    events = {}
    for x in course.hazards:
        tap(events, int((x - RUN_LEAD) / per_frame), "Space")
    goal = int(end_x / per_frame) + 40
    tap(events, goal, "Return")
    put_demo("Level%dFinal-win" % n, "Level%dFinal" % n, events, goal + 20)
    put_demo("Level%dFinal-over" % n, "Level%dFinal" % n, {}, int(course.hazards[0] / per_frame) + 90)


RUN_LEAD = 3.4  # metres before a hazard's middle where the jump starts


RUN_HELP = ["He runs by himself: reach the flag fast.", ("Jump (keys: again in the air)", "RunnerJump", "PadJump"),
            ("Run faster", "Horizontal+", "Horizontal+"), ("Run slower", "Horizontal-", "Horizontal-"),
            "Stars: under 5 s three, 10 s two, 15 s one."]


def runner_levels():
    runner_templates()
    star_sprites()
    courses = {
        17: [("run", 22), ("spikes", 16), ("spikes", 16), ("gap", 3), ("run", 14), ("spikes", 14)],
        18: [("run", 20), ("spikes", 12), ("gap", 3.5), ("run", 12), ("spikes", 12), ("gap", 4), ("run", 12), ("spikes", 12)],
        19: [("run", 18), ("gap", 4), ("run", 10), ("spikes", 9), ("spikes", 12), ("gap", 4.5), ("run", 9), ("spikes", 10),
             ("gap", 4), ("run", 12)],
        20: [("run", 16), ("spikes", 8), ("gap", 4.5), ("run", 8), ("spikes", 8), ("spikes", 10), ("gap", 5), ("run", 8),
             ("spikes", 8), ("gap", 4.5), ("run", 8), ("spikes", 10)],
    }
    for n, pieces in courses.items():
        course = run_course(pieces)
        end_x = runner_level(n, course, "RUNNER %d" % (n - 16), RUN_HELP)
        runner_demos(n, course, end_x)


# ---------------------------------------------------------------- rider

MOTOR_SPEED = 720.0  # degrees per second of a held pedal
MOTOR_TORQUE = 16.0
WHEEL_R = 0.42
TERRAIN_DEPTH = 8.0
CHUNK = 24.0


def rider_sprites():
    sprite("ride_wheel", {"shape": "circle", "size": [1, 1], "color": "#262a30", "pixelsPerUnit": 128})
    sprite("ride_rim", {"shape": "circle", "size": [1, 1], "color": "#a9b4c2", "pixelsPerUnit": 128})
    sprite("ride_body", {"shape": "roundrect", "size": [1, 1], "radius": 0.18, "color": "#ffffff", "pixelsPerUnit": 128})
    sprite("ride_crate", {"shape": "roundrect", "size": [1, 1], "radius": 0.06, "color": "#ffffff", "pixelsPerUnit": 128})


def wheel(name, x):
    return obj(name, (x, -0.35), [
        comp("Body2D", bodyType="dynamic", mass=0.5, angularDrag=0.1),
        comp("CircleCollider2D", radius=WHEEL_R, friction=1.4)], [
        spr("Tyre", (0, 0), "ride_wheel", "Character", 4, scale=(2 * WHEEL_R, 2 * WHEEL_R)),
        spr("Rim", (0, 0), "ride_rim", "Character", 5, scale=(0.45, 0.45)),
        spr("Spoke", (0, 0), "block", "Character", 6, scale=(0.62, 0.08), color=[0.2, 0.22, 0.26, 1]),
        spr("Spoke2", (0, 0), "block", "Character", 6, scale=(0.08, 0.62), color=[0.2, 0.22, 0.26, 1])], layer="Player")


def rider_templates():
    joint = lambda w, x: comp("WheelJoint2D", connectedBody="Car/" + w, anchor=[x, -0.35], suspensionFrequency=3.0,
                              suspensionDampingRatio=0.8, useMotor=False, motor={"motorSpeed": 0, "maxMotorTorque": MOTOR_TORQUE})
    car = obj("Car", None, [
        comp("Body2D", bodyType="dynamic", mass=3.0, angularDrag=0.5),
        comp("BoxCollider2D", size=[2.3, 0.34], friction=0.6),
        joint("FrontWheel", 0.85), joint("BackWheel", -0.85),
        comp("CarController", MaxMotorTorq=MOTOR_TORQUE, MotorTorq=MOTOR_SPEED, yakıtresmi="/Canvas/Hud/Fuel/Bar",
             UlControl="/Pedals", PausePage="/Canvas/PausePage",
             CarFrontMotor={"motorSpeed": 0, "maxMotorTorque": MOTOR_TORQUE},
             CarBackMotor={"motorSpeed": 0, "maxMotorTorque": MOTOR_TORQUE})], [
        spr("Chassis", (0, 0), "ride_body", "Character", 2, scale=(2.4, 0.42), color=[0.86, 0.22, 0.2, 1]),
        spr("Cab", (0.55, 0.42), "ride_body", "Character", 1, scale=(0.9, 0.62), color=[0.95, 0.75, 0.25, 1]),
        spr("Window", (0.62, 0.48), "ride_body", "Character", 2, scale=(0.55, 0.34), color=[0.6, 0.85, 1.0, 1]),
        obj("RailBack", (-1.1, 0.37), [comp("BoxCollider2D", size=[0.1, 0.4], friction=0.6)], [
            spr("Look", (0, 0), "block", "Character", 3, scale=(0.1, 0.4), color=[0.35, 0.12, 0.1, 1])], layer="Player"),
        obj("RailFront", (0.05, 0.37), [comp("BoxCollider2D", size=[0.1, 0.4], friction=0.6)], [
            spr("Look", (0, 0), "block", "Character", 3, scale=(0.1, 0.4), color=[0.35, 0.12, 0.1, 1])], layer="Player"),
        obj("CabWall", (0.55, 0.42), [comp("BoxCollider2D", size=[0.9, 0.62], friction=0.6)], layer="Player"),
        wheel("FrontWheel", 0.85), wheel("BackWheel", -0.85),
        obj("Crate", (-0.55, 0.43), [
            comp("Body2D", bodyType="dynamic", mass=0.4),
            comp("BoxCollider2D", size=[0.6, 0.52], friction=1.0),
            comp("Box", gameOverScreen="/Canvas/LosePage")], [
            spr("Look", (0, 0), "ride_crate", "Character", 3, scale=(0.6, 0.52), color=[0.72, 0.5, 0.26, 1]),
            spr("Plank", (0, 0), "block", "Character", 4, scale=(0.62, 0.08), color=[0.5, 0.32, 0.15, 1]),
            spr("Plank2", (0, 0), "block", "Character", 4, scale=(0.08, 0.54), color=[0.5, 0.32, 0.15, 1])], layer="Player"),
        obj("HitOver", (0.4, 0.6), [comp("BoxCollider2D", isTrigger=True, size=[0.5, 0.5])], tag="HitOver", layer="Player"),
        obj("CameraTarget", (0.4, 0.8))], tag="Player", layer="Player")
    put_json("content/templates/Rider.json", car, compact=True)


def terrain_height(profile, x):
    """The ground height at x of a profile: a list of (x, y) points."""
    for (x0, y0), (x1, y1) in zip(profile, profile[1:]):
        if x0 <= x <= x1:
            t = (x - x0) / (x1 - x0) if x1 > x0 else 0
            return y0 + (y1 - y0) * t
    return profile[-1][1]


def island(name, n, pts, colour):
    """A stretch of ground: its surface as an edge, drawn in chunks of soil
    with grass along the top."""
    kids = []
    x0, x1 = pts[0][0], pts[-1][0]
    bottom = min(p[1] for p in pts) - TERRAIN_DEPTH
    k, cx = 0, x0
    while cx < x1 - 1e-6:
        nx = min(cx + CHUNK, x1)
        top = [p for p in pts if cx < p[0] < nx]
        top = [(cx, terrain_height(pts, cx))] + top + [(nx, terrain_height(pts, nx))]
        mx = (cx + nx) / 2.0
        my = (max(p[1] for p in top) + bottom) / 2.0
        poly = [[round(px - mx, 3), round(py - my, 3)] for px, py in top] + [[round(nx - mx, 3), round(bottom - my, 3)],
                                                                             [round(cx - mx, 3), round(bottom - my, 3)]]
        sname = "ride_l%d_%s_%d" % (n, name.lower(), k)
        sprite(sname, {"shape": "polygon", "color": colour, "points": poly, "pixelsPerUnit": 24})
        kids.append(spr("Soil%d" % k, (mx, my), sname, "Ground", 0))
        k += 1
        cx = nx
    kids.append(obj("Grass", None, [comp("LineRenderer", positions=[[round(px, 3), round(py, 3), 0] for px, py in pts],
                                         startWidth=0.32, endWidth=0.32, startColor=[0.36, 0.75, 0.29, 1],
                                         endColor=[0.36, 0.75, 0.29, 1])]))
    return obj(name, None, [comp("EdgeCollider2D", points=[[round(px, 3), round(py, 3)] for px, py in pts], friction=1.0)],
               kids, tag="Collidable", layer="Ground")


def hills(x0, x1, base, amp, waves, seed, step=1.5):
    pts, x = [], x0
    while x < x1 + 1e-6:
        y = base
        for i, (a, w) in enumerate(waves):
            y += amp * a * math.sin((x - x0) / w + seed * (i + 1))
        pts.append((round(x, 3), round(y, 3)))
        x += step
    # Level at both ends, where the car starts, lands or stops.
    return pts


def ride_course(n, sections):
    """Islands of ground from ("hills", length, amplitude), ("flat", length),
    ("ramp", length, rise) and ("gap", width, drop) sections, the car starting
    on flat ground after a pit behind it."""
    islands, cur, x, y = [], [(-30.0, 0.0), (-6.0, 0.0)], -6.0, 0.0
    seed = n * 0.37
    for sec in sections:
        kind = sec[0]
        if kind == "flat":
            x += sec[1]
            cur.append((x, y))
        elif kind == "hills":
            length, amp = sec[1], sec[2]
            pts = hills(x, x + length, y, amp, [(1.0, 4.5), (0.3, 2.0)], seed)
            # Ease in and out so the hills meet the flat ground smoothly.
            eased = []
            for px, py in pts:
                t = (px - x) / length
                w = math.sin(math.pi * t) ** 2
                eased.append((px, round(y + (py - y) * w, 3)))
            cur += eased[1:]
            x += length
            seed += 1.3
        elif kind == "ramp":
            length, rise = sec[1], sec[2]
            y += rise
            x += length
            cur.append((x, y))
        elif kind == "gap":
            width, drop = sec[1], sec[2]
            islands.append(cur)
            x += width
            y -= drop
            cur = [(x, y)]
    cur.append((x + 30.0, y))
    return islands + [cur], x


RIDE_HELP = ["Bring the crate to the flag.", ("Gas (right trigger, GAS)", "Horizontal+", "Horizontal+"),
             ("Brake, back (left trigger)", "Horizontal-", "Horizontal-"), "Mind the fuel: the pedals burn it.",
             "A crate on the ground ends the ride."]


def rider_level(n, sections, colour):
    win, lose, owner = base.flat_pages(n)
    grounds, end_x = ride_course(n, sections)
    objs = [island("Ground%d" % (i + 1), n, pts, colour) for i, pts in enumerate(grounds)]
    # The pits' floors end the ride too: the crate falls on them.
    objs.append(obj("PitFloor", None, [comp("EdgeCollider2D", points=[[-40, -7.5], [end_x + 60, -7.5]], friction=1.0)],
                    tag="Collidable", layer="Ground"))
    fuel = ui("Fuel", rect(anchor=(0, 1), pivot=(0, 1), size=(300, 60), pos=(24, -20)), children=[
        rimmed(text("Label", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(90, 40), pos=(0, 0)), "FUEL", size=24, bold=True,
                    align="middleLeft")),
        ui("Bar", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(265, 30.9), pos=(80, 0)), comp("Image", color=[0.2, 0.8, 0.3, 1]))])
    hud = ui("Hud", fill(), base.on_screen_controls(), children=[
        fuel,
        hud_button("PauseButton", (-96, -52), "Pause", calls(("Car", "CarController", "GamePauseStop")), "Pause"),
        hud_button("HelpButton", (-256, -52), "Help", calls(("Pages", "KitPages", "howtoPageFun")), "Help", w=140),
        round_pad("BrakePedal", (0, 0), (110, 110), "BRAKE", [0.7, 0.2, 0.2, 0.75], press=calls(("Pedals", "Brake", "BrakeDown")),
                  release=calls(("Pedals", "Brake", "BrakeUp"))),
        round_pad("GasPedal", (1, 0), (-110, 110), "GAS", [0.15, 0.6, 0.25, 0.75], press=calls(("Pedals", "Gas", "GasDown")),
                  release=calls(("Pedals", "Gas", "GasUp")))])
    car = {"template": "Rider", "name": "Car", "position": [0, 1.1, 0]}
    put_scene("Level%dFinal" % n, base.sound_objects("music_ride") + [
        obj("SaveManager", None, [comp("SaveManager")]),
        camera("Car/CameraTarget"), car] + objs + [finish_line(end_x, terrain_height(grounds[-1], end_x), "Canvas/WinPage"),
        owner,
        obj("Pedals", None, [comp("Gas"), comp("Brake"), comp("PedalKeys")]),
        obj("Pages", None, [comp("KitPages", howtopage="Canvas/HowToPage")]),
        canvas([level_tag("Flat series - level %d" % n), hud,
                pause_pages("Car", "CarController"), howto_page("Pages", RIDE_HELP), lose, win])])
    return end_x


def rider_demos(n, end_x, slack):
    """The win holds the gas to the flag and presses the win page's next
    button; the loss backs the car into the pit behind it."""
    per_frame = math.radians(MOTOR_SPEED) * WHEEL_R * GAME_SPEED * FRAME
    gas_frames = int(end_x / per_frame * slack) + 30
    events = {}
    hold(events, 5, gas_frames, "Right")
    tap(events, gas_frames + 80, "Return")
    put_demo("Level%dFinal-win" % n, "Level%dFinal" % n, events, gas_frames + 100)
    events = {}
    hold(events, 5, 400, "Left")
    put_demo("Level%dFinal-over" % n, "Level%dFinal" % n, events, 420)


def rider_levels():
    rider_sprites()
    rider_templates()
    courses = {
        21: ([("flat", 12), ("hills", 26, 0.7), ("flat", 8), ("ramp", 6, 0.8), ("gap", 2.5, 0.8), ("flat", 10),
              ("hills", 22, 0.8), ("flat", 8)], "#7a5535", 1.12),
        22: ([("flat", 10), ("hills", 26, 0.9), ("ramp", 6, 1.0), ("gap", 3, 1.0), ("flat", 8), ("hills", 26, 1.0),
              ("ramp", 5, 0.8), ("gap", 2.5, 0.8), ("flat", 8)], "#6e4b30", 1.12),
        23: ([("flat", 10), ("hills", 26, 1.05), ("ramp", 6, 1.2), ("gap", 3, 1.2), ("hills", 24, 1.0), ("flat", 6),
              ("ramp", 6, 1.2), ("gap", 3, 1.2), ("hills", 18, 1.0), ("flat", 8)], "#5f4a3a", 1.12),
        24: ([("flat", 8), ("hills", 26, 1.2), ("ramp", 7, 1.4), ("gap", 3.5, 1.4), ("hills", 22, 1.15), ("ramp", 6, 1.3),
              ("gap", 3.5, 1.3), ("hills", 20, 1.1), ("flat", 6)], "#574033", 1.1),
    }
    for n, (sections, colour, slack) in courses.items():
        end_x = rider_level(n, sections, colour)
        rider_demos(n, end_x, slack)


# ---------------------------------------------------------------- platformer

JUMPER_SPEED = 6.0
JUMPER_FORCE = 550.0
JUMPER_GRAVITY = 2.5
CEILING = 1.25  # a tunnel's ceiling above its floor: room for a crouch, not for standing


def jumper_template():
    hero = obj("Jumper", None, [
        comp("Body2D", bodyType="dynamic", gravityScale=JUMPER_GRAVITY, freezeRotation=True, mass=1),
        comp("BoxCollider2D", size=[0.6, 0.9], offset=[0, 0.45], friction=0),
        comp("SkeletonAnimation", skeleton="platformer", animation="Idle", loop=True, mix=0.08),
        comp("SkeletonRenderer", sortingLayerName="Character", sortingOrder=3),
        comp("Animator", controller="platformer"),
        comp("AudioSource", clip="jump", playOnAwake=False, volume=0.6),
        comp("PlayerControl", m_MaxSpeed=JUMPER_SPEED, m_JumpForce=JUMPER_FORCE, m_CrouchSpeed=0.36, m_AirControl=True,
             m_WhatIsGround=["Ground"], jumpingEnabled=True),
        comp("PlatformerUserControl", standingCollider="Jumper/Head")], [
        obj("GroundCheck", (0, -0.02)),
        obj("CeilingCheck", (0, 1.35)),
        obj("Head", (0, 1.3), [comp("BoxCollider2D", size=[0.5, 0.8], friction=0)], layer="Player"),
        obj("HitOver", (0, 0.9), [comp("BoxCollider2D", isTrigger=True, size=[0.4, 0.4])], tag="HitOver", layer="Player"),
        obj("CameraTarget", (0, 1.2))], tag="Player", layer="Player")
    put_json("content/templates/Jumper.json", hero, compact=True)


def block(name, x0, x1, y0, y1, tag="Ground", colour=None, grass=True):
    w, h = x1 - x0, y1 - y0
    kids = [spr("Soil", (0, 0), "soil", "Ground", 0, scale=(w, h), color=colour)]
    if grass:
        kids.append(spr("Grass", (0, h / 2.0 - 0.12), "grass", "Ground", 2, scale=(w + 0.16, 1)))
    return obj(name, ((x0 + x1) / 2.0, (y0 + y1) / 2.0), [comp("BoxCollider2D", size=[w, h], friction=0)], kids, tag=tag,
               layer="Ground")


def jump_course(pieces, lose):
    """A platformer course. Pieces: ("floor", length), ("pit", width),
    ("step", rise, length) a higher or lower floor, ("tunnel", length) a low
    ceiling to crouch under, ("spikes", length) spikes on the floor, and
    ("turn",) a wall too high to jump with a ledge before it: up left onto
    the ledge, then right over the wall. Gives the objects, the finish and
    the demo's plan of where each move starts."""
    objs, plan = [], []
    x, y, start, k = -6.0, 0.0, -6.0, 0

    def close_floor(to):
        nonlocal k
        k += 1
        objs.append(block("Floor%d" % k, start, to, y - 7.0, y))

    for p in pieces:
        kind = p[0]
        if kind == "floor":
            x += p[1]
        elif kind == "pit":
            close_floor(x)
            plan.append(("jump", x - 1.4, p[1] > 3.5))
            x += p[1]
            start = x
        elif kind == "step":
            close_floor(x)
            # A high step is jumped from further back: without air control
            # the character must be above it when he reaches its face.
            if p[1] > 0:
                plan.append(("jump", x - (1.0 if p[1] <= 1.6 else 2.8), p[1] > 1.6))
            y += p[1]
            start = x
            x += p[2]
        elif kind == "tunnel":
            k += 1
            objs.append(block("Ceiling%d" % k, x, x + p[1], y + CEILING, y + CEILING + 2.2, colour=[0.55, 0.45, 0.38, 1],
                              grass=True))
            plan.append(("crouch", x - 1.5, x + p[1] + 0.6))
            x += p[1]
        elif kind == "spikes":
            k += 1
            objs.append(spikes("Spikes%d" % k, x + p[1] / 2.0, lose, y))
            plan.append(("jump", x + p[1] / 2.0 - 2.6, False))
            x += p[1]
        elif kind == "turn":
            # The ledge ends 3 m before the wall; the wall is 6 m high.
            k += 1
            objs.append(block("Ledge%d" % k, x, x + 3.0, y + 2.0, y + 2.4, colour=[0.55, 0.45, 0.38, 1]))
            k += 1
            objs.append(block("Wall%d" % k, x + 6.0, x + 7.0, y, y + 6.0, colour=[0.5, 0.42, 0.36, 1]))
            plan.append(("turn", x, y))
            x += 9.0
    close_floor(x + 14)
    objs.append(kill_plane(-10, x + 14, lose))
    return objs, (x, y), plan


JUMP_HELP = ["Reach the flag.", ("Run left (or the stick)", "Horizontal-", "Horizontal-"),
             ("Run right", "Horizontal+", "Horizontal+"), ("Jump, twice in a row", "Jump", "Jump"),
             ("Crouch under low ceilings", "Duck", "Duck"), "Spikes and pits end the run."]


def platformer_level(n, pieces, air_control):
    win, lose, owner = base.flat_pages(n)
    lose_path = "Canvas/LosePage"
    objs, (fx, fy), plan = jump_course(pieces, lose_path)
    hero = {"template": "Jumper", "name": "Jumper", "position": [0, 0.02, 0],
            "fields": {"PlayerControl": {"m_AirControl": air_control}}}
    # The pads sit low in the corners, under the ground line, clear of the
    # hero's feet where he stands and lands.
    arrows = ui("Arrows", fill(), children=[
        round_pad("LeftArrow", (0, 0), (36, 28), "<", [0.2, 0.3, 0.5, 0.7], size=130,
                  press=calls(("Jumper", "PlatformerUserControl", "LeftDown")),
                  release=calls(("Jumper", "PlatformerUserControl", "ArrowUp"))),
        round_pad("RightArrow", (0, 0), (186, 28), ">", [0.2, 0.3, 0.5, 0.7], size=130,
                  press=calls(("Jumper", "PlatformerUserControl", "RightDown")),
                  release=calls(("Jumper", "PlatformerUserControl", "ArrowUp"))),
        round_pad("CrouchButton", (1, 0), (-206, 28), "DOWN", [0.45, 0.3, 0.55, 0.7], size=120,
                  press=calls(("Jumper", "PlatformerUserControl", "CrouchDown")),
                  release=calls(("Jumper", "PlatformerUserControl", "CrouchUp"))),
        round_pad("JumpButton", (1, 0), (-36, 28), "JUMP", [0.12, 0.42, 0.22, 0.7],
                  press=calls(("Jumper", "PlayerControl", "jumpfun")))])
    hud = ui("Hud", fill(), base.on_screen_controls(), children=[
        hud_button("PauseButton", (-96, -52), "Pause", calls(("Pages", "KitPages", "GamePauseStop")), "Pause"),
        hud_button("HelpButton", (-256, -52), "Help", calls(("Pages", "KitPages", "howtoPageFun")), "Help", w=140), arrows])
    put_scene("Level%dFinal" % n, base.sound_objects("music_ride") + [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("LevelSettings", None, [comp("timescale1")]),
        camera("Jumper/CameraTarget", "CameraControllerkids"), hero] + objs + [
        finish_line(fx + 6, fy, "Canvas/WinPage"), owner,
        obj("Pages", None, [comp("KitPages", PausePage="Canvas/PausePage", howtopage="Canvas/HowToPage",
                                  pauseButton="Canvas/Hud/PauseButton")]),
        canvas([level_tag("Flat series - level %d" % n), hud, pause_pages("Pages", "KitPages"),
                howto_page("Pages", JUMP_HELP), lose, win])])
    return plan, fx + 6


def platformer_plan(n, plan):
    """Where each move of the level starts, for tools/jumpbot, which plays it
    and records the demos."""
    doc = []
    for st in plan:
        if st[0] == "jump":
            doc.append({"kind": "jump", "x": round(st[1], 3), "double": bool(st[2])})
        elif st[0] == "crouch":
            doc.append({"kind": "crouch", "from": round(st[1], 3), "to": round(st[2], 3)})
        else:
            doc.append({"kind": "turn", "x": round(st[1], 3), "y": round(st[2], 3)})
    put_json("tools/ride_plans/Level%dFinal.json" % n, doc)


def platformer_levels():
    jumper_template()
    courses = {
        28: ([("floor", 10), ("tunnel", 5), ("floor", 6), ("pit", 2.5), ("floor", 8), ("spikes", 1.5), ("floor", 7),
              ("step", 1.2, 8), ("pit", 2.5), ("floor", 6)], True),
        29: ([("floor", 10), ("tunnel", 6), ("floor", 5), ("pit", 4.5), ("floor", 7), ("step", 2.2, 7), ("spikes", 1.5),
              ("floor", 5), ("turn",), ("floor", 5), ("pit", 3), ("floor", 4), ("tunnel", 5), ("floor", 6)], True),
        30: ([("floor", 9), ("pit", 4.5), ("floor", 5), ("tunnel", 7), ("floor", 4), ("spikes", 1.5), ("floor", 8),
              ("step", 2.2, 7), ("pit", 4.0), ("floor", 5), ("pit", 4.5), ("floor", 4), ("spikes", 1.5), ("floor", 4),
              ("tunnel", 5), ("floor", 4), ("step", -1.5, 6), ("pit", 3.5), ("floor", 6)], False),
    }
    for n, (pieces, air) in courses.items():
        plan, finish_x = platformer_level(n, pieces, air)
        platformer_plan(n, plan)


# ---------------------------------------------------------------- main

def build_all():
    # The pages' rounded panels come from gen_menus' helper; the sizes only
    # these levels use are written here.
    base.build_all()
    theirs = set(base.files)
    skeletons()
    runner_levels()
    rider_levels()
    platformer_levels()
    for rel, data in base.files.items():
        if rel not in theirs:
            files[rel] = data


def main():
    check = "--check" in sys.argv[1:]
    build_all()
    return genfiles.sync(ROOT, files, MANIFEST, check)


if __name__ == "__main__":
    sys.exit(main())
