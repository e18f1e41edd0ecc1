#!/usr/bin/env python3
"""Writes the sword-fight levels of the flat series: "Level1Final" to
"Level4Final" for the two-sided defender and "Level5Final" to "Level8Final"
for the patta warrior, their heroes, HUDs, pages and enemies as templates,
the fighters' skeletons, and one demo per level that wins and one that loses.

    python3 tools/gen_fight.py            # write everything
    python3 tools/gen_fight.py --check    # fail if the files on disk differ

Standard library only. World units: the ground's top is y = 0. The defender
stands at x = 0; his enemies walk in from both sides at ENEMY_STEP units a
frame (enemyfollowX moves by frames, not by seconds) and stop at his posts,
0.45 either side of him: close enough that the small knock-back of a blow
does not carry him out of a soldier's reach and back in (a second blow). His
bar drains 0.1 a frame from 500, so a stand lasts BAR_FRAMES frames. The demos are written from the same timetable, so a
change of layout changes its demos with it.
"""

import json
import os
import sys

import genfiles

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import fight_skeletons  # noqa: E402
import gen_levels as G  # noqa: E402
import gen_menus as M  # noqa: E402

ROOT = os.path.dirname(HERE)
MANIFEST = "tools/fight_generated.txt"
files = G.files

ENEMY_STEP = 0.03          # enemyfollowX.speed: units per frame
POST = 0.45                # where the enemies stop, either side of the defender
BAR_FRAMES = 5000          # 500 / 0.1
STRIKE_AT = 1.55           # an enemy this far from the defender is inside his strike zone
PATTA_SPEED = 4.0
PATTA_JUMP = 13.0
HERO_GRAVITY = 3.0
FATAL = 6                  # one blow takes all six points: a struck warrior is finished
SEED = 4242

put_json = G.put_json
comp, obj, spr, rect, ui, text, image, calls = G.comp, G.obj, G.spr, G.rect, G.ui, G.text, G.image, G.calls
pill_button, round_button, page, place = G.pill_button, G.round_button, G.page, G.place


def put_scene(name, objects):
    G.put_scene(name, objects, compact=True)


# ---------------------------------------------------------------- sprites

def make_sprites():
    # A strike's swept arc, drawn on the strike zone while it is out.
    pts = []
    for i in range(9):
        a = -70 + i * 140 / 8.0
        import math
        pts.append([round(0.95 * math.cos(math.radians(a)), 3), round(0.95 * math.sin(math.radians(a)) + 0.05, 3)])
    for i in range(9):
        a = 70 - i * 140 / 8.0
        import math
        pts.append([round(0.55 * math.cos(math.radians(a)) + 0.18, 3), round(0.62 * math.sin(math.radians(a)) + 0.05, 3)])
    G.sprite("fight_slash", {"shape": "polygon", "color": "#fff6c8", "points": pts, "pixelsPerUnit": 96})
    G.sprite("fight_water", {"shape": "gradient", "size": [1, 1], "colors": ["#3f9fd8", "#123a5a"], "pixelsPerUnit": 32})
    G.sprite("fight_arrow_left", {"shape": "polygon", "color": "#ffffff", "points": [[0.3, 0.42], [-0.42, 0], [0.3, -0.42]],
                                  "pixelsPerUnit": 256})
    G.sprite("fight_ring", {"shape": "circle", "size": [1, 0.3], "color": "#ffffff", "pixelsPerUnit": 64})


def make_skeletons():
    for name, build in fight_skeletons.SKELETONS.items():
        put_json("content/skeletons/%s.json" % name, build(), compact=True)


# ---------------------------------------------------------------- the defender

def defender_hero():
    slash = lambda flip: spr("Slash", (0, 0.95), "fight_slash", "Foreground", 2, scale=(1.2 * flip, 1.3), color=[1, 0.95, 0.7, 0.55])
    return obj("Hero", None, [
        comp("Body2D", bodyType="dynamic", gravityScale=HERO_GRAVITY, freezeRotation=True, mass=1),
        comp("CapsuleCollider2D", size=[0.7, 1.8], offset=[0, 0.9], friction=0.8),
        comp("SkeletonAnimation", skeleton="defender", animation="ideal 1", loop=True, mix=0.06),
        comp("SkeletonRenderer", sortingLayerName="Character", sortingOrder=3),
        comp("AudioSource", clip="sword", playOnAwake=False, volume=0.7),
        comp("Controls3", movespeed=0, jumpheight=0, knockbackForce=1.0, knockbackLength=0.15,
             groundCheck="Hero/GroundCheck", groundCheckRadius=0.2, whatIsGround=["Ground"],
             playerhitR="Hero/StrikeRight", playerhitL="Hero/StrikeLeft", playerhit2="Hero/Guard",
             Enmmyhit="Hero/HeroBody", powerHit="Hero/PowerGlow"),
        comp("Touch3"), comp("HurtFlash")], [
        obj("GroundCheck", (0, -0.02)),
        obj("CameraTarget", (0, 1.6)),
        obj("HeroBody", (0, 0.9), [comp("BoxCollider2D", isTrigger=True, size=[0.6, 1.5])], tag="PlayerEnmmyhit", layer="Player"),
        # Strike 1 guards the right, strike 2 the left; each zone reaches
        # from his body to a blade's length, so a soldier at his post is in reach.
        obj("StrikeRight", (0.9, 0.9), [comp("BoxCollider2D", isTrigger=True, size=[1.8, 1.6])], [slash(1)], tag="PlayerHit",
            layer="Player", active=False),
        obj("StrikeLeft", (-0.9, 0.9), [comp("BoxCollider2D", isTrigger=True, size=[1.8, 1.6])], [slash(-1)], tag="PlayerHit2",
            layer="Player", active=False),
        spr("Guard", (0, 0.02), "fight_ring", "Default", 5, scale=(1.3, 1.0), color=[0.35, 0.8, 1, 0.35]),
        spr("PowerGlow", (0, 0.9), "fight_ring", "Foreground", 1, scale=(3, 3), color=[1, 0.8, 0.2, 0.3], active=False),
        obj("RightPost", (POST, 0)),
        obj("LeftPost", (-POST, 0))], tag="Player", layer="Player")


DEFENDER_HUD = {"yakıtresmi": "Canvas/Hud/Survival/Bar", "howtoPageLoad": "Canvas/HowToPage", "PausePage": "Canvas/PausePage",
                "playBtn1": "Canvas/ResumeButton", "playPauseBtn1": "Canvas/Hud/PauseButton",
                "actionbtn1": "Canvas/Hud/StrikeRight", "actionbtn2": "Canvas/Hud/StrikeLeft",
                "dualstrikePower": "Canvas/Hud/PowerStrike"}


def hearts():
    out = []
    for i in range(3):
        out.append(image("Heart%d" % (i + 1), rect(anchor=(0, 0.5), size=(50, 46), pos=(25 + i * 56, 0)), "ui_heart_back",
                         children=[image("Fill", rect(size=(42, 38), pos=(0, 1)), "ui_heart_full")]))
    return ui("Hearts", rect(anchor=(0, 1), pivot=(0, 1), size=(200, 50), pos=(16, -22)), children=out)


def pause_buttons(hero, kind):
    pause = round_button("PauseButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(-58, -56)), "block", None,
                         [0.08, 0.12, 0.2, 0.72], [0.3, 0.4, 0.6, 0.9], click=calls((hero, kind, "GamePauseStop")),
                         icon_scale=0.0, keys="Pause+back", extra_children=[
                             image("BarL", rect(size=(12, 34), pos=(-10, 0)), None, [1, 1, 1, 0.95]),
                             image("BarR", rect(size=(12, 34), pos=(10, 0)), None, [1, 1, 1, 0.95])])
    helpb = round_button("HelpButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(-146, -56)), "block", None,
                         [0.08, 0.12, 0.2, 0.72], [0.3, 0.4, 0.6, 0.9], click=calls((hero, kind, "howtoPageFun")),
                         icon_scale=0.0, keys="Help", extra_children=[text("Mark", rect(size=(78, 78)), "?", size=44, bold=True)])
    return [pause, helpb]


def level_tag():
    return image("LevelTag", rect(anchor=(0, 1), pivot=(0, 1), size=(150, 30), pos=(26, -80)), G.panel_sprite(120, 30, radius=15),
                 [0.03, 0.06, 0.12, 0.55], children=[text("LevelName", rect(size=(150, 30)), "Level", size=18, bold=True)])


def lives_stats():
    # The lives count beside the hearts, on a dark pill so it reads over white clouds too.
    return image("Stats", rect(anchor=(0, 1), pivot=(0, 1), size=(132, 36), pos=(206, -27)), G.panel_sprite(132, 36, radius=18),
                 [0.03, 0.06, 0.12, 0.55], children=[
        text("LivesText", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(120, 30), pos=(12, 0)), "Lives x 1", size=20,
             align="middleLeft", bold=True)])


def kit_pages(hero, kind, help_title, help_lines, intro):
    pause = page("PausePage", 520, 430, "Paused", "#ffffff", [
        pill_button("Resume", (0, 50), 320, 74, "Resume", G.GREEN, G.GREEN_DOWN, calls((hero, kind, "GamePausePlay"))),
        pill_button("Restart", (0, -40), 320, 74, "Restart", G.ORANGE, G.ORANGE_DOWN, calls((hero, kind, "GamePauseRestart"))),
        pill_button("Home", (0, -130), 320, 74, "Level map", G.BLUE, G.BLUE_DOWN, calls((hero, kind, "GamePauseHome")))])
    G.page_sound(pause, open="page_open", close="page_close")
    rows = []
    for i, (icon, line, *control) in enumerate(help_lines):
        y = 104 - i * 74 if len(help_lines) <= 4 else 110 - i * 62
        rows.append(image("Icon%d" % (i + 1), rect(size=(52, 52), pos=(-280, y)), icon, [1, 1, 1, 1]))
        if not control:
            rows.append(text("Line%d" % (i + 1), rect(size=(520, 70), pos=(30, y)), line, size=24, align="middleLeft"))
            continue
        # The keys and gamepad button under the line, as the player has bound them.
        # One line above its keys, drawn a little smaller where a screen's
        # scale would break it onto them.
        line_text = text("Line%d" % (i + 1), rect(size=(520, 40), pos=(30, y + 14)), line, size=22, align="middleLeft")
        line_text["components"][-1].update(wrap=False, shrink=True)
        rows.append(line_text)
        if len(control) == 1:
            rows.append(ui("Keys%d" % (i + 1), rect(size=(520, 30), pos=(30, y - 18)),
                           comp("Text", text="", fontSize=18, color="#ffc83d", alignment="middleLeft", bold=True, raycastTarget=False),
                           comp("InputLabel", control=control[0], show="both")))
            continue
        # Keys from one control, the gamepad button from the on-screen button's own.
        rows.append(ui("Keys%d" % (i + 1), rect(size=(250, 30), pos=(-105, y - 18)),
                       comp("Text", text="", fontSize=18, color="#ffc83d", alignment="middleLeft", bold=True, raycastTarget=False),
                       comp("InputLabel", control=control[0], show="keys")))
        rows.append(ui("Pad%d" % (i + 1), rect(size=(250, 30), pos=(165, y - 18)),
                       comp("Text", text="", fontSize=18, color=[0.8, 0.86, 0.95, 1], alignment="middleLeft", bold=True,
                            raycastTarget=False),
                       comp("InputLabel", control=control[1], show="pad")))
    howto = page("HowToPage", 680, 560, help_title, "#ffc83d", rows + [
        text("Intro", rect(anchor=(0.5, 1), size=(600, 40), pos=(0, -92)), intro, size=24, color=[0.8, 0.86, 0.95, 1]),
        pill_button("Close", (0, -220), 300, 72, "Let's go!", G.GREEN, G.GREEN_DOWN, calls((hero, kind, "howtoPausePlay")),
                    keys="Submit+back")])
    G.page_sound(howto, open="page_open", close="page_close")
    resume = round_button("ResumeButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(-58, -56)), "icon_play",
                          None, [0.12, 0.42, 0.22, 0.95], [0.3, 0.8, 0.45, 1], click=calls((hero, kind, "GamePausePlay")),
                          icon_scale=0.45, keys="Pause+back", active=False)
    return pause, resume, howto


def defender_canvas():
    t = "/Hero"
    bar = image("Survival", rect(anchor=(0.5, 1), pivot=(0.5, 1), size=(520, 44), pos=(0, -120)), G.panel_sprite(279, 43, radius=10),
                [0.02, 0.03, 0.06, 0.85], children=[
        image("Bar", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(500, 20.9), pos=(10, 0)), None, [1, 0.92, 0.02, 1]),
        text("Label", rect(size=(500, 30), pos=(0, 0)), "HOLD ON", size=16, color=[0, 0, 0, 0.6], bold=True)])
    stats = lives_stats()
    strike_l = round_button("StrikeLeft", rect(anchor=(0, 0), pivot=(0.5, 0.5), size=(170, 170), pos=(120, 120)), "icon_sword",
                            "LEFT", [0.16, 0.3, 0.55, 0.72], [0.35, 0.6, 0.95, 0.9], press=calls((t, "Touch3", "Attack2")),
                            keys="StrikeLeft")
    strike_r = round_button("StrikeRight", rect(anchor=(1, 0), pivot=(0.5, 0.5), size=(170, 170), pos=(-120, 120)), "icon_sword",
                            "RIGHT", [0.5, 0.16, 0.16, 0.72], [0.9, 0.35, 0.3, 0.9], press=calls((t, "Touch3", "Attack1")),
                            keys="StrikeRight")
    power = round_button("PowerStrike", rect(anchor=(0.5, 0), pivot=(0.5, 0.5), size=(130, 130), pos=(0, 90)), "icon_ranged",
                         "POWER", [0.6, 0.45, 0.08, 0.8], [1, 0.8, 0.2, 0.95], press=calls((t, "Touch3", "Attack3")),
                         keys="PowerStrike")
    hud = ui("Hud", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), G.on_screen_controls(),
             children=[hearts(), stats, bar, level_tag()] + pause_buttons(t, "Controls3") + [strike_l, strike_r, power])
    pause, resume, howto = kit_pages(t, "Controls3", "Hold the line", [
        ("icon_sword", "RIGHT strike cuts down the spearmen on your right.", "StrikeRight"),
        ("icon_sword", "LEFT strike cuts down the swordsmen on your left.", "StrikeLeft"),
        ("icon_ranged", "POWER strikes both sides; it returns every 10 s.", "PowerStrike"),
        ("ui_heart_full", "Survive until the yellow bar runs out to win.")],
        "Strike each side before its soldier reaches you.")
    return obj("Canvas", None, [comp("Canvas"), comp("CanvasScaler", referenceResolution=[1280, 720], matchWidthOrHeight=G.HUD_MATCH)],
               [hud, pause, resume, howto])


def manager(kind, hero_prefix=""):
    return obj("LevelManager", None, [
        comp(kind, maxHealth=6, heart1="/Canvas/Hud/Hearts/Heart1/Fill", heart2="/Canvas/Hud/Hearts/Heart2/Fill",
             heart3="/Canvas/Hud/Hearts/Heart3/Fill", HeartFull="ui_heart_full", HeartHalf="ui_heart_half",
             HeartEmpty="ui_heart_empty", liveText="/Canvas/Hud/Stats/LivesText", gameOverScreen="/Canvas/LosePage",
             gameOverMessage="/Canvas/LosePage/Panel/Message")])


def enemy(name, skeleton, idle, attacker, death, extra=(), collider=None, scale=(1, 1), rotation=None, damage=1, layer="Enemy"):
    cs = [collider or comp("BoxCollider2D", isTrigger=True, size=[0.8, 1.7], offset=[0, 0.85]),
          comp("SkeletonAnimation", skeleton=skeleton, animation=idle, loop=True, mix=0.05),
          comp("SkeletonRenderer", sortingLayerName="Character", sortingOrder=1),
          comp(attacker, damageToGive=damage), comp(death, EndSound="Enemy/DeathSound")] + list(extra)
    o = obj(name, None, cs, [obj("DeathSound", None, [comp("AudioSource", clip="hit", playOnAwake=False, volume=0.6)])],
            tag="Enemy", layer=layer)
    o["scale"] = [scale[0], scale[1], 1]
    if rotation:
        o["rotation"] = rotation
    return o


def fix_sound_path(o):
    # The death sound lives on the enemy's own child, named by the template's own name.
    for c in o["components"]:
        if c.get("EndSound"):
            c["EndSound"] = o["name"] + "/DeathSound"
    return o


def defender_enemies():
    follow = lambda post: comp("enemyfollowX", Character="/Hero/" + post, speed=ENEMY_STEP)
    return [
        # From the right: spearmen, struck down by the right strike.
        fix_sound_path(enemy("Spearman", "vilbhala", "Vil bhala run", "villandervo1", "villandervoEnd1",
                             [follow("RightPost"), comp("DervoVilan")], scale=(-1, 1))),
        fix_sound_path(enemy("SpearmanVeteran", "vilbhala", "Vil bhala run", "villandervo1", "villandervoEnd3",
                             [follow("RightPost")], scale=(-1.08, 1.08), damage=2)),
        fix_sound_path(enemy("SwordsmanRight", "vilsword", "Vil sword run", "villandervo2", "villandervoEnd4",
                             [follow("RightPost")], scale=(-1, 1))),
        # From the left: swordsmen, struck down only by the left strike.
        fix_sound_path(enemy("Swordsman", "vilsword", "Vil sword run", "villandervo2", "villandervoEnd2",
                             [follow("LeftPost"), comp("DervoVilan")])),
    ]


DEFENDER_LEVELS = [
    # (scene, number, palette, (enemy kind, start x) ...): right-side kinds walk in from +x, left from -x.
    ("Level1Final", 1, "day"),
    ("Level2Final", 2, "evening"),
    ("Level3Final", 3, "dusk"),
    ("Level4Final", 4, "day"),
]

RIGHT_KINDS = ("Spearman", "SpearmanVeteran", "SwordsmanRight")
DAMAGE = {"Spearman": 1, "SpearmanVeteran": 2, "SwordsmanRight": 1, "Swordsman": 1}


def defender_wave(number):
    """The stand's timetable: (frame the soldier reaches striking distance, kind), growing denser level by level."""
    gap = {1: 330, 2: 260, 3: 205, 4: 170}[number]
    kinds = {1: ["Spearman", "Swordsman"],
             2: ["Spearman", "Swordsman", "Spearman", "Swordsman", "SpearmanVeteran"],
             3: ["Spearman", "Swordsman", "SwordsmanRight", "Swordsman", "SpearmanVeteran", "Swordsman"],
             4: ["SpearmanVeteran", "Swordsman", "SwordsmanRight", "Swordsman", "Spearman", "Swordsman", "SpearmanVeteran"]}[number]
    out = []
    frame = 360
    i = 0
    while frame < BAR_FRAMES - 200:
        out.append((frame, kinds[i % len(kinds)]))
        i += 1
        # Every third soldier comes in close behind the last one, from the other side.
        frame += gap if i % 3 else gap // 2
    return out


def defender_scene(name, number, palette):
    enemies = []
    for i, (frame, kind) in enumerate(defender_wave(number)):
        side = 1 if kind in RIGHT_KINDS else -1
        x = side * (STRIKE_AT + frame * ENEMY_STEP)
        enemies.append(place(kind, "%s%d" % (kind, i + 1), (round(x, 3), 0)))
    win, lose, owner = M.flat_pages(number)
    pal = G.PALETTES[palette]
    lit = pal["world"]
    cam = G.Level(name, number, "", 0, palette).camera_placement()
    # He holds his ground in the middle of the view: the camera stays put.
    cam["template"] = "DefenderCamera"
    ground_w = 2 * (STRIKE_AT + BAR_FRAMES * ENEMY_STEP) + 30
    ground = obj("Ground", (0, 0), [comp("BoxCollider2D", size=[ground_w, G.GROUND_DEPTH], offset=[0, -G.GROUND_DEPTH / 2.0])], [
        spr("Soil", (0, -G.GROUND_DEPTH / 2.0), "soil", "Ground", 0, scale=(ground_w, G.GROUND_DEPTH), color=lit),
        spr("Grass", (0, -0.12), "grass", "Ground", 2, scale=(ground_w, 1), color=lit)], tag="Ground", layer="Ground")
    scenery = []
    for k, x in enumerate((-7.5, -4.2, 4.6, 8.1)):
        t = place("Tree", "Tree%d" % (k + 1), (x, 0))
        if lit != G.PALETTES["day"]["world"]:
            t["fields"] = {part + ":SpriteRenderer": {"color": lit} for part in G.TREE_PARTS}
        scenery.append(t)
    canvas = place("DefenderCanvas", "Canvas", fields={"Hud/LevelTag/LevelName:Text": {"text": "Stand %d" % number}})
    canvas["children"] = [win, lose]
    objs = [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("AdvoraExample", None, [comp("AdvoraExample")]),
        obj("LevelSettings", None, [comp("timescale1")]),
        cam,
        place("DefenderHero", "Hero", (0, 0.05), fields={"Controls3": DEFENDER_HUD}),
        manager("LevelManager3"),
        obj("Goal4", None, [comp("Goal4", Levelup="/Canvas/WinPage", winSound="Goal4")]),
        ground] + scenery + enemies + [owner, canvas]
    objs[6]["components"].insert(0, comp("AudioSource", clip="win", playOnAwake=False))
    put_scene(name, objs + G.sound_objects("music_fight"))


# ---------------------------------------------------------------- the patta warrior

PATTA_HUD = {"PausePage": "Canvas/PausePage", "playBtn1": "Canvas/ResumeButton", "playPauseBtn1": "Canvas/Hud/PauseButton",
             "howtopage": "Canvas/HowToPage", "attackBtn": "Canvas/Hud/AttackButton",
             "go": ["Canvas/Hud/LeftButton", "Canvas/Hud/RightButton", "Canvas/Hud/JumpButton"]}


def patta_hero():
    return obj("Hero", None, [
        comp("Body2D", bodyType="dynamic", gravityScale=HERO_GRAVITY, freezeRotation=True, mass=1),
        comp("CapsuleCollider2D", size=[0.7, 1.8], offset=[0, 0.9], friction=0),
        comp("SkeletonAnimation", skeleton="patta", animation="Vil patta stand", loop=True, mix=0.06),
        comp("SkeletonRenderer", sortingLayerName="Character", sortingOrder=3),
        comp("Controls5", movespeed=PATTA_SPEED, jumpheight=PATTA_JUMP, groundCheck="Hero/GroundCheck", groundCheckRadius=0.2,
             whatIsGround=["Ground"], playerhit="Hero/Blade", Enmmyhit="Hero/HeroBody"),
        comp("Touch5", source="Hero/AttackSound"), comp("HurtFlash")], [
        obj("GroundCheck", (0, -0.02)),
        obj("CameraTarget", (0, 1.6)),
        obj("AttackSound", None, [comp("AudioSource", clip="sword", playOnAwake=False, volume=0.7)]),
        obj("HeroBody", (0, 0.9), [comp("BoxCollider2D", isTrigger=True, size=[0.6, 1.5])], tag="PlayerEnmmyhit", layer="Player"),
        obj("HitOver", (0, 1.2), [comp("BoxCollider2D", isTrigger=True, size=[0.5, 0.5])], tag="HitOver", layer="Player"),
        # He faces right with a negative scale, so his blade reaches out along -x of his own frame.
        obj("Blade", (-1.05, 0.75), [comp("BoxCollider2D", isTrigger=True, size=[1.5, 1.5])],
            [spr("Slash", (0, 0), "fight_slash", "Foreground", 2, scale=(1.2, 1.2), color=[1, 0.95, 0.7, 0.55])],
            tag="PlayerHit", layer="Player", active=False)], tag="Player", layer="Player", scale=[-1, 1, 1])


def patta_canvas():
    t = "/Hero"
    dim = [0.1, 0.16, 0.26, 0.62]
    lit = [0.3, 0.5, 0.8, 0.85]
    left = round_button("LeftButton", rect(anchor=(0, 0), pivot=(0.5, 0.5), size=(140, 140), pos=(100, 100)), "fight_arrow_left", "LEFT",
                        dim, lit, press=calls((t, "Touch5", "LeftArrow")), release=calls((t, "Touch5", "ReleaseLeftArrow")),
                        keys="PadLeft")
    right = round_button("RightButton", rect(anchor=(0, 0), pivot=(0.5, 0.5), size=(140, 140), pos=(260, 100)), "icon_play",
                         "RIGHT", dim, lit, press=calls((t, "Touch5", "RightArrow")),
                         release=calls((t, "Touch5", "ReleaseRightArrow")), keys="PadRight")
    jump = round_button("JumpButton", rect(anchor=(1, 0), pivot=(0.5, 0.5), size=(150, 150), pos=(-105, 105)), "icon_jump", "JUMP",
                        [0.12, 0.42, 0.22, 0.7], [0.3, 0.8, 0.45, 0.9], press=calls((t, "Touch5", "Jump")), keys="PadJump")
    attack = round_button("AttackButton", rect(anchor=(1, 0), pivot=(0.5, 0.5), size=(140, 140), pos=(-270, 90)), "icon_sword",
                          "STRIKE", [0.45, 0.14, 0.14, 0.7], [0.85, 0.3, 0.3, 0.9], press=calls((t, "Touch5", "AttackMain")),
                          keys="PadAttack")
    stats = lives_stats()
    hud = ui("Hud", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), G.on_screen_controls(),
             children=[hearts(), stats, level_tag()] + pause_buttons(t, "Controls5") + [left, right, jump, attack])
    pause, resume, howto = kit_pages(t, "Controls5", "How to fight", [
        ("fight_arrow_left", "Walk back with LEFT.", "WarriorLeft", "PadLeft"),
        ("icon_play", "Walk on with RIGHT.", "WarriorRight", "PadRight"),
        ("icon_jump", "JUMP over pits and crocodiles' jaws.", "WarriorJump", "PadJump"),
        ("icon_sword", "STRIKE with the patta before an enemy reaches you.", "WarriorStrike", "PadAttack"),
        ("ui_heart_full", "One blow is fatal. Reach the flag to win.")],
        "Soldiers, hounds, bats and crocodiles bar the way.")
    return obj("Canvas", None, [comp("Canvas"), comp("CanvasScaler", referenceResolution=[1280, 720], matchWidthOrHeight=G.HUD_MATCH)],
               [hud, pause, resume, howto])


def patta_enemies():
    walk = lambda speed: comp("EnmmyMoveLeft", speed=speed)
    # Those that walk face the warrior: turned half round, their +x is his way.
    turned = [0, 180, 0]
    return [
        fix_sound_path(enemy("Guard", "vilsword", "Vil sword stand", "villan1PL", "villanEndPL", scale=(-1, 1), damage=FATAL)),
        fix_sound_path(enemy("SwordRunner", "vilsword", "Vil sword run", "villanRunPL", "villanRunEndPL", [walk(1.6)], rotation=turned,
                             damage=FATAL)),
        fix_sound_path(enemy("Hound", "hound", "Hound Run", "villanHoundPL", "HoundEndPL", [walk(2.4)], rotation=turned,
                             collider=comp("CapsuleCollider2D", isTrigger=True, size=[1.2, 0.8], offset=[0, 0.55], direction="horizontal"),
                             damage=FATAL)),
        fix_sound_path(enemy("Bat", "bat", "Fly", "villanBat1PL1", "BatEndPL1", [walk(1.2)], rotation=turned,
                             collider=comp("CircleCollider2D", isTrigger=True, radius=0.35, offset=[0, 0.05]), damage=FATAL)),
        fix_sound_path(enemy("Crocodile", "croc", "Crock attack", "villanCrocPL", "CrockEndPL", scale=(-1, 1),
                             collider=comp("BoxCollider2D", isTrigger=True, size=[1.4, 0.7], offset=[0, 0.35]), damage=FATAL)),
    ]


PATTA_LEVELS = [
    ("Level5Final", 5, "day", ["Guard@14", "SwordRunner@24", "Guard@34", "Hound@46", "SwordRunner@56", "Guard@64"]),
    ("Level6Final", 6, "evening", ["SwordRunner@14", "Hound@24", "Bat@34", "Guard@42", "Croc@52", "SwordRunner@62", "Hound@70"]),
    ("Level7Final", 7, "dusk", ["Hound@13", "Bat@21", "Guard@28", "Croc@37", "SwordRunner@45", "Bat@52", "Hound@59", "Croc@67",
                                "Guard@74"]),
    ("Level8Final", 8, "day", ["SwordRunner@12", "Hound@18", "Bat@25", "Croc@32", "Guard@38", "Hound@45", "Bat@51", "Croc@58",
                               "SwordRunner@64", "Hound@70", "Guard@76"]),
]
PATTA_GOAL = {5: 74, 6: 80, 7: 84, 8: 86}
BAT_HEIGHT = 1.05
CROC_Y = -0.55
PIT = 2.4  # a crocodile lies in a pit this wide; the warrior jumps it or strikes the beast from its edge


def patta_scene(name, number, palette, plan):
    pal = G.PALETTES[palette]
    lit = pal["world"]
    goal_x = PATTA_GOAL[number]
    spans, x0 = [], -12.0
    actors = []
    for i, item in enumerate(plan):
        kind, at = item.split("@")
        at = float(at)
        nm = "%s%d" % (kind, i + 1)
        if kind == "Croc":
            spans.append((x0, at - PIT / 2))
            x0 = at + PIT / 2
            actors.append(place("Crocodile", nm, (at, CROC_Y)))
            actors.append(spr("Water%d" % (i + 1), (at, -2.2), "fight_water", "Background", 9, scale=(PIT, 3.0)))
        elif kind == "Bat":
            actors.append(place("Bat", nm, (at, BAT_HEIGHT)))
        else:
            actors.append(place(kind, nm, (at, 0)))
    spans.append((x0, goal_x + 14))
    ground = []
    for i, (a, b) in enumerate(spans):
        w = b - a
        ground.append(obj("Ground%d" % (i + 1), ((a + b) / 2.0, 0), [
            comp("BoxCollider2D", size=[w, G.GROUND_DEPTH], offset=[0, -G.GROUND_DEPTH / 2.0], friction=0)], [
            spr("Soil", (0, -G.GROUND_DEPTH / 2.0), "soil", "Ground", 0, scale=(w, G.GROUND_DEPTH), color=lit),
            spr("Grass", (0, -0.12), "grass", "Ground", 2, scale=(w + 0.16, 1), color=lit)], tag="Ground", layer="Ground"))
    scenery = []
    k = 0
    for x in range(-6, int(goal_x) + 10, 7):
        if any(a + 1 < x < b - 1 for a, b in spans) and all(abs(x - float(p.split("@")[1])) > 3 for p in plan):
            k += 1
            t = place("Tree", "Tree%d" % k, (x + 0.5, 0))
            if lit != G.PALETTES["day"]["world"]:
                t["fields"] = {part + ":SpriteRenderer": {"color": lit} for part in G.TREE_PARTS}
            scenery.append(t)
    win, lose, owner = M.flat_pages(number)
    cam = G.Level(name, number, "", 0, palette).camera_placement()
    finish = obj("FinishLine", (goal_x, 0), [
        comp("BoxCollider2D", isTrigger=True, size=[1.0, 6.0], offset=[0, 3.0]),
        comp("HitOver1", gameOverScreen="/Canvas/WinPage")], [
        spr("Pole", (0, 0), "pole", "Default", 0, scale=(1.4, 1.3)),
        spr("Flag", (0.1, 4.1), "flag_goal", "Default", 1)], layer="Goal")
    canvas = place("PattaCanvas", "Canvas", fields={"Hud/LevelTag/LevelName:Text": {"text": "Level %d" % number}})
    canvas["children"] = [win, lose]
    put_scene(name, G.sound_objects("music_fight") + [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("AdvoraExample", None, [comp("AdvoraExample")]),
        obj("LevelSettings", None, [comp("timescale1")]),
        cam,
        place("PattaHero", "Hero", (0, 0.05), fields={"Controls5": PATTA_HUD}),
        manager("LevelManager4")] + ground + scenery + actors + [
        finish,
        spr("Abyss", (goal_x / 2.0, -7.0), "abyss", "Background", 8, scale=(goal_x + 60, 14)),
        obj("KillPlane", (goal_x / 2.0, -6.0), [comp("BoxCollider2D", isTrigger=True, size=[goal_x + 80, 2.0])], tag="KillPlane",
            layer="Hazard"),
        owner, canvas])
    return spans, goal_x


# ---------------------------------------------------------------- demos

def rec(scene, events, end):
    lines = [json.dumps({"format": "game-input", "version": 1, "scene": scene, "window": [1280, 720], "seed": SEED,
                         "start": {"pointer": [0.0, 0.0]}}, separators=(",", ":"))]
    by_frame = {}
    for f, e in events:
        by_frame.setdefault(f, []).append(e)
    for f in sorted(by_frame):
        lines.append(json.dumps({"f": f, "e": by_frame[f]}, separators=(",", ":")))
    lines.append(json.dumps({"end": end}))
    return ("\n".join(lines) + "\n").encode("utf-8")


def tap(events, frame, key, hold=3):
    events.append((frame, ["kd", key]))
    events.append((frame + hold, ["ku", key]))


def defender_demos(name, number):
    wave = defender_wave(number)
    win = []
    for frame, kind in wave:
        tap(win, frame, "D" if kind in RIGHT_KINDS else "A")
    # The bar runs out, the win page comes up half a second later; then on to the next stand.
    press = BAR_FRAMES + 90
    tap(win, press, "Return")
    files["content/demos/%s-win.rec" % name] = rec(name, win, press + 30)
    # Standing idle: the soldiers reach him one after another until he falls.
    taken, fall = 0, None
    for frame, kind in wave:
        taken += DAMAGE[kind]
        if taken >= 6:
            fall = frame + int((STRIKE_AT - POST) / ENEMY_STEP)
            break
    files["content/demos/%s-over.rec" % name] = rec(name, [], fall + 150)


FRAME = 1.09 / 60.0  # seconds of game time a frame at the normal speed
SPEEDS = {"Guard": 0.0, "SwordRunner": 1.6, "Hound": 2.4, "Bat": 1.2, "Croc": 0.0}
HALF = {"Guard": 0.4, "SwordRunner": 0.4, "Hound": 0.6, "Bat": 0.35, "Croc": 0.7}
STRIKE_GAP = 1.75  # from his centre to the enemy's near edge: inside the blade, clear of his body


def patta_demos(name, number, plan, spans, goal_x):
    """Walks the warrior right, stopping to strike each enemy as it comes in
    reach and jumping each pit, then on through the finish line."""
    enemies = []
    for item in plan:
        kind, at = item.split("@")
        enemies.append({"kind": kind, "x": float(at), "alive": True})
    pits = [(spans[i][1], spans[i + 1][0]) for i in range(len(spans) - 1)]
    events = []
    x, f, walking = 0.0, 30, False
    # The walkers set off at the first frame; he waits a moment before moving.
    for e in enemies:
        e["x"] -= SPEEDS[e["kind"]] * FRAME * f
    pending_jump = set()
    while x < goal_x + 1 and f < 60 * 140:
        f += 1
        for e in enemies:
            e["x"] -= SPEEDS[e["kind"]] * FRAME
        ahead = [e for e in enemies if e["alive"] and e["kind"] != "Croc" and e["x"] - HALF[e["kind"]] - x < STRIKE_GAP]
        if ahead:
            if walking:
                events.append((f, ["ku", "L"]))
                walking = False
            tap(events, f + 1, "K")
            for e in ahead:
                e["alive"] = False
            f += 40
            for e in enemies:
                e["x"] -= SPEEDS[e["kind"]] * FRAME * 40
            continue
        for i, (a, b) in enumerate(pits):
            if i not in pending_jump and x > a - 0.8:
                pending_jump.add(i)
                tap(events, f, "I")
        if not walking:
            events.append((f, ["kd", "L"]))
            walking = True
            continue
        x += PATTA_SPEED * FRAME
    events.append((f + 5, ["ku", "L"]))
    press = f + 90
    tap(events, press, "Return")
    files["content/demos/%s-win.rec" % name] = rec(name, events, press + 30)
    # Straight on into the first enemy, never striking.
    over = [(30, ["kd", "L"])]
    files["content/demos/%s-over.rec" % name] = rec(name, over, 60 * 12)


def main():
    check = "--check" in sys.argv[1:]
    G.files.clear()
    make_sprites()
    make_skeletons()
    put_json("content/templates/DefenderHero.json", defender_hero(), compact=True)
    put_json("content/templates/DefenderCanvas.json", defender_canvas(), compact=True)
    still = G.Level("Template", 1, "", 0).camera()
    still["components"] = [c for c in still["components"] if c["type"] != "CameraController"]
    put_json("content/templates/DefenderCamera.json", still, compact=True)
    for e in defender_enemies():
        put_json("content/templates/%s.json" % e["name"], e, compact=True)
    put_json("content/templates/PattaHero.json", patta_hero(), compact=True)
    put_json("content/templates/PattaCanvas.json", patta_canvas(), compact=True)
    for e in patta_enemies():
        put_json("content/templates/%s.json" % e["name"], e, compact=True)
    for name, number, palette in DEFENDER_LEVELS:
        defender_scene(name, number, palette)
        defender_demos(name, number)
    for name, number, palette, plan in PATTA_LEVELS:
        spans, goal_x = patta_scene(name, number, palette, plan)
        patta_demos(name, number, plan, spans, goal_x)
    # The page buttons' panels come from the menus' generator; the levels that use them write them.
    for rel, data in M.files.items():
        if rel.startswith("content/sprites/"):
            files[rel] = data
    return write(check)


def write(check):
    return genfiles.sync(ROOT, files, MANIFEST, check)


if __name__ == "__main__":
    sys.exit(main())
