#!/usr/bin/env python3
"""Writes the playable content of the main world: the boot scene, its levels
(each new one teaching one thing and mixing in the ones before), the two menu placeholders, their sprites, background pictures,
templates and the build list, plus one plan per level for the demo bot
(tools/levelbot), which says where the obstacles are and what gets past them.

    python3 tools/gen_levels.py            # write everything
    python3 tools/gen_levels.py --check    # fail if the files on disk differ

Standard library only. Everything is laid out in world units: the ground's
top is y = 0, the hero starts at x = 0 and runs right at RUN_SPEED units per
second of game time; a level is sized so that a clean run takes about
CLEAN_RUN_SECONDS, inside the three-star limit of 65 s with a few seconds to
spare, while one fall into a lava pit (back to the checkpoint) costs more
than that.
"""

import json
import math
import os
import random
import struct
import sys
import zlib

import genfiles

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
PLANS = os.path.join(ROOT, "tools", "level_plans")

RUN_SPEED = 6.0           # Controls.movespeed
JUMP_SPEED = 13.0         # Controls.jumpheight
HERO_GRAVITY = 3.0        # gravity scale of the hero's body
CLEAN_RUN_SECONDS = 57.5  # game time of a run without mistakes
GROUND_DEPTH = 7.0
KILL_Y = -9.0
CAMERA_SIZE = 5.0         # half the view's height
CAMERA_LIFT = 1.6         # the camera holds a point this far above the hero's feet
# On a phone held upright the view widens to at least this many units, so a
# soldier or a pit shows up more than a second ahead of the running hero
# instead of half a second; wider screens keep the view above.
VIEW_MIN_WIDTH = 9.6
VIEW_MAX_ZOOM = 1.55      # past this a 20:9 phone would see beneath the ground
# How the level HUD's scale follows the screen: a 16:9 screen of any size
# shows it as laid out at 1280x720; leaning towards the width keeps the
# HUD's left and right groups apart on phones held upright, 20:9 ones
# included, while its buttons stay large enough for a thumb.
HUD_MATCH = 0.38

files = {}  # path relative to ROOT -> bytes


def put_json(rel, data, compact=False):
    if compact:
        text = json.dumps(data, separators=(",", ":"))
    else:
        text = json.dumps(data, indent=1, ensure_ascii=False)
    files[rel] = (text + "\n").encode("utf-8")


def put_scene(name, objects, compact=False):
    files["content/scenes/%s.json" % name] = genfiles.scene_bytes(name, objects, compact)


# ---------------------------------------------------------------- pictures

def ridge(width, seed, octaves):
    """A wrapping height line (0..1) across `width` columns."""
    rng = random.Random(seed)
    waves = [(rng.randint(lo, hi), rng.uniform(0, 2 * math.pi), amp) for lo, hi, amp in octaves]
    out = []
    for x in range(width):
        t = 2 * math.pi * x / width
        out.append(sum(amp * math.sin(k * t + ph) for k, ph, amp in waves))
    lo, hi = min(out), max(out)
    return [(v - lo) / (hi - lo) for v in out]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


class Canvas:
    """An RGBA picture painted by columns and discs; wraps sideways. Edges are
    smoothed: a pixel an edge crosses gets the part of it the shape covers."""

    SUB = 4  # samples across a pixel, each way, for the edge coverage

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def put(self, x, y, c):
        i = (y * self.w + x % self.w) * 4
        self.px[i:i + 4] = bytes(c)

    def blend(self, x, y, c, cover, union=False):
        """Lays colour c over the pixel, `cover` of it (0..1). A union keeps the
        stronger alpha, for shapes of one colour that overlap (a cloud's puffs)."""
        if cover <= 0 or y < 0 or y >= self.h:
            return
        if cover >= 1 and c[3] == 255:
            self.put(x, y, c)
            return
        i = (y * self.w + x % self.w) * 4
        a = c[3] / 255.0 * min(cover, 1.0)
        da = self.px[i + 3] / 255.0
        if union:
            if a > da:
                self.px[i:i + 4] = bytes((c[0], c[1], c[2], int(round(a * 255))))
            return
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k in range(3):
            self.px[i + k] = int(round((c[k] * a + self.px[i + k] * da * (1 - a)) / oa))
        self.px[i + 3] = int(round(oa * 255))

    def column(self, x, top, colour_at, top_next=None):
        """Fills column x from its top down; the top edge runs from `top` at the
        column's left side to `top_next` at its right."""
        if top_next is None:
            top_next = top
        n = self.SUB
        tops = [top + (top_next - top) * (k + 0.5) / n for k in range(n)]
        first, full = int(math.floor(min(tops))), int(math.ceil(max(tops)))
        for y in range(max(0, first), min(self.h, full)):
            cover = sum(min(max(y + 1 - t, 0.0), 1.0) for t in tops) / n
            self.blend(x, y, colour_at(y), cover)
        for y in range(max(0, full), self.h):
            self.put(x, y, colour_at(y))

    def disc(self, cx, cy, r, colour_at, squash=1.0, union=False):
        n = self.SUB
        for y in range(max(0, int(cy - r / squash) - 1), min(self.h, int(cy + r / squash) + 2)):
            spans = []
            for k in range(n):
                dy = (y + (k + 0.5) / n - 0.5 - cy) * squash
                if dy * dy < r * r:
                    half = math.sqrt(r * r - dy * dy)
                    spans.append((cx - half, cx + half))
            if not spans:
                continue
            lo, hi = int(math.floor(min(a for a, _ in spans) + 0.5)), int(math.ceil(max(b for _, b in spans) + 0.5))
            for x in range(lo - 1, hi + 1):
                # Pixel x covers [x - 0.5, x + 0.5] around the disc's own pixel centres.
                cover = sum(max(0.0, min(b, x + 0.5) - max(a, x - 0.5)) for a, b in spans) / n
                self.blend(x, y, colour_at(y), cover, union)

    def png(self):
        w, h = self.w, self.h
        raw = b"".join(b"\x00" + bytes(self.px[y * w * 4:(y + 1) * w * 4]) for y in range(h))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def far_picture():
    """Two ranges of pale mountains with snow caps, and clouds."""
    w, h = 2048, 512
    back = ridge(w, 11, [(2, 3, 1.0), (5, 7, 0.45), (11, 15, 0.15)])
    front = ridge(w, 23, [(3, 4, 1.0), (7, 9, 0.35), (17, 21, 0.1)])
    c = Canvas(w, h)
    rng = random.Random(5)
    for _ in range(7):
        cx, cy = rng.uniform(0, w), rng.uniform(50, 140)
        for _ in range(6):
            c.disc(cx + rng.uniform(-90, 90), cy + rng.uniform(-12, 12), rng.uniform(26, 50),
                   lambda y: (255, 255, 255, 235), squash=1.5, union=True)
    snow = 190
    for x in range(w):
        tb, tb_next = 120 + (1 - back[x]) * 240, 120 + (1 - back[(x + 1) % w]) * 240
        line = snow + 22 * math.sin(x / 41.0) + 9 * math.sin(x / 13.0)
        # The snow line shades over the one pixel row it crosses.
        c.column(x, tb, lambda y, tb=tb, line=line: mix(mix((150, 180, 214), (178, 204, 228), (y - tb) / (h - tb)),
                                                        (240, 246, 252), min(max(line - y, 0.0), 1.0)) + (255,), tb_next)
        tf, tf_next = 260 + (1 - front[x]) * 180, 260 + (1 - front[(x + 1) % w]) * 180
        c.column(x, tf, lambda y, tf=tf: mix((120, 160, 196), (150, 186, 214), (y - tf) / (h - tf)) + (255,), tf_next)
    return c.png()


def hills_picture():
    """Rolling green hills with round trees."""
    w, h = 2048, 512
    line = ridge(w, 37, [(2, 3, 1.0), (5, 6, 0.4), (9, 12, 0.12)])
    c = Canvas(w, h)
    rng = random.Random(9)
    for _ in range(18):
        tx, r = rng.uniform(0, w), rng.uniform(30, 56)
        base = 140 + (1 - line[int(tx) % w]) * 180
        for x in range(int(tx) - 5, int(tx) + 6):
            c.column(x, base - r, lambda y: (92, 64, 40, 255))
        c.disc(tx, base - r * 1.2, r, lambda y, b=base - r * 1.2, r=r: mix((64, 138, 78), (40, 98, 56), (y - b + r) / (2 * r)) + (255,))
    for x in range(w):
        top, top_next = 140 + (1 - line[x]) * 180, 140 + (1 - line[(x + 1) % w]) * 180
        c.column(x, top, lambda y, top=top: mix((112, 184, 92), (84, 150, 76), (y - top) / (h - 1 - top)) + (255,), top_next)
    return c.png()


# ---------------------------------------------------------------- sprites

def sprite(name, data):
    put_json("content/sprites/%s.json" % name, data, compact=True)
    return name


def heart_points(scale, half=False):
    pts = []
    for i in range(48):
        t = math.pi * 2 * i / 48
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((x, y))
    if half:
        # t from pi to 2 pi draws the left half, from the tip up to the notch.
        pts = pts[24:] + [(0, 5)]
    return [[round(x * scale, 4), round((y + 2) * scale, 4)] for x, y in pts]


def star_points(outer, inner, n=5, turn=90):
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + 180.0 * i / n)
        pts.append([round(r * math.cos(a), 4), round(r * math.sin(a), 4)])
    return pts


def make_sprites():
    hp = 256
    sprite("ui_heart_full", {"shape": "polygon", "color": "#e8394b", "points": heart_points(0.03), "pixelsPerUnit": hp})
    sprite("ui_heart_half", {"shape": "polygon", "color": "#e8394b", "points": heart_points(0.03, half=True), "pixelsPerUnit": hp})
    sprite("ui_heart_empty", {"shape": "polygon", "color": "#3b3f4a", "points": heart_points(0.03), "pixelsPerUnit": hp})
    sprite("ui_heart_back", {"shape": "polygon", "color": "#1b1e26", "points": heart_points(0.034), "pixelsPerUnit": hp})
    sprite("ui_circle", {"shape": "circle", "size": [1, 1], "color": "#ffffff", "pixelsPerUnit": hp})
    sprite("ui_star_on", {"shape": "polygon", "color": "#ffc83d", "points": star_points(0.5, 0.22), "pixelsPerUnit": hp})
    sprite("ui_star_off", {"shape": "polygon", "color": "#4a5263", "points": star_points(0.5, 0.22), "pixelsPerUnit": hp})
    sprite("ui_coin", {"shape": "circle", "size": [1, 1], "color": "#f2b632", "pixelsPerUnit": hp})
    sprite("ui_bullet", {"shape": "polygon", "color": "#d9dde6", "pixelsPerUnit": hp,
                         "points": [[-0.5, -0.2], [0.15, -0.2], [0.5, 0], [0.15, 0.2], [-0.5, 0.2]]})
    # Button icons, drawn in white on the round buttons.
    sprite("icon_jump", {"shape": "polygon", "color": "#ffffff", "pixelsPerUnit": hp,
                         "points": [[0, 0.5], [0.45, 0.02], [0.18, 0.02], [0.18, -0.45], [-0.18, -0.45], [-0.18, 0.02], [-0.45, 0.02]]})
    sprite("icon_duck", {"shape": "polygon", "color": "#ffffff", "pixelsPerUnit": hp,
                         "points": [[0, -0.5], [-0.45, -0.02], [-0.18, -0.02], [-0.18, 0.45], [0.18, 0.45], [0.18, -0.02], [0.45, -0.02]]})
    sprite("icon_sword", {"shape": "polygon", "color": "#ffffff", "pixelsPerUnit": hp,
                          "points": [[0.48, 0.48], [0.4, 0.22], [-0.12, -0.3], [0.02, -0.36], [-0.06, -0.44], [-0.2, -0.3],
                                     [-0.38, -0.48], [-0.48, -0.38], [-0.3, -0.2], [-0.44, -0.06], [-0.36, 0.02], [-0.3, -0.12], [0.22, 0.4]]})
    sprite("icon_ranged", {"shape": "polygon", "color": "#ffffff", "points": star_points(0.5, 0.14, n=4, turn=45), "pixelsPerUnit": hp})
    sprite("icon_block", {"shape": "polygon", "color": "#ffffff", "pixelsPerUnit": hp,
                          "points": [[0, 0.5], [0.42, 0.36], [0.38, -0.05], [0.22, -0.32], [0, -0.5], [-0.22, -0.32], [-0.38, -0.05], [-0.42, 0.36]]})
    sprite("icon_play", {"shape": "polygon", "color": "#ffffff", "points": [[-0.3, 0.42], [0.42, 0], [-0.3, -0.42]], "pixelsPerUnit": hp})

    # The world.
    for name, pal in PALETTES.items():
        sprite(pal["sky"], {"shape": "gradient", "size": [1, 1], "colors": pal["skyColors"], "pixelsPerUnit": 64})
    sprite("sun", {"shape": "circle", "size": [2.4, 2.4], "color": "#fff4c2", "pixelsPerUnit": 80})
    sprite("abyss", {"shape": "gradient", "size": [1, 1], "colors": ["#33475c", "#0c1219"], "pixelsPerUnit": 16})
    sprite("block", {"shape": "rect", "size": [1, 1], "color": "#ffffff", "pixelsPerUnit": 16})
    sprite("soil", {"shape": "gradient", "size": [1, 1], "colors": ["#8a5a34", "#4a2f1d"], "pixelsPerUnit": 32})
    sprite("grass", {"shape": "roundrect", "size": [1, 0.42], "radius": 0.14, "color": "#5cbf4a", "pixelsPerUnit": 64})
    sprite("pebble", {"shape": "circle", "size": [0.3, 0.22], "color": "#6b4a33", "pixelsPerUnit": 64})
    sprite("lava", {"shape": "gradient", "size": [1, 1], "colors": ["#ffb02e", "#7a130c"], "pixelsPerUnit": 32})
    sprite("lava_bubble", {"shape": "circle", "size": [0.35, 0.35], "color": "#ffd257", "pixelsPerUnit": 64})
    sprite("spikes", {"shape": "polygon", "color": "#cfd6df", "pixelsPerUnit": 96,
                      "points": [[-0.5, 0], [-0.34, 0.62], [-0.17, 0], [0, 0.62], [0.17, 0], [0.34, 0.62], [0.5, 0]]})
    sprite("spike_base", {"shape": "rect", "size": [1, 0.16], "color": "#59616d", "pixelsPerUnit": 64})
    teeth = []
    for i in range(24):
        r = 0.56 if i % 2 == 0 else 0.42
        a = 2 * math.pi * i / 24
        teeth.append([round(r * math.cos(a), 4), round(r * math.sin(a), 4)])
    sprite("saw", {"shape": "polygon", "color": "#c7ced8", "points": teeth, "pixelsPerUnit": 128})
    sprite("saw_hub", {"shape": "circle", "size": [0.34, 0.34], "color": "#4b525e", "pixelsPerUnit": 128})
    sprite("chain", {"shape": "rect", "size": [0.08, 1], "color": "#6f7782", "pixelsPerUnit": 64})
    sprite("plank", {"shape": "roundrect", "size": [3, 0.5], "radius": 0.14, "color": "#9a6a3a", "pixelsPerUnit": 64})
    sprite("plank_top", {"shape": "roundrect", "size": [3, 0.14], "radius": 0.07, "color": "#c48f55", "pixelsPerUnit": 64})
    sprite("pole", {"shape": "rect", "size": [0.14, 3.2], "color": "#e9edf2", "pixelsPerUnit": 64, "pivot": [0.5, 0]})
    sprite("flag_blue", {"shape": "polygon", "color": "#3a8ee6", "pixelsPerUnit": 96,
                         "points": [[0, 0], [1.0, -0.35], [0, -0.7]]})
    sprite("flag_goal", {"shape": "polygon", "color": "#ffc83d", "pixelsPerUnit": 96,
                         "points": [[0, 0], [1.7, -0.1], [1.5, -0.6], [1.7, -1.1], [0, -1.2]]})
    sprite("goal_star", {"shape": "polygon", "color": "#ffffff", "points": star_points(0.32, 0.14), "pixelsPerUnit": 96})
    # Pickups: a cut crystal, and a bullet on a round token.
    sprite("crystal", {"shape": "polygon", "color": "#7fe3ff", "pixelsPerUnit": 96,
                       "points": [[0, 0.34], [0.22, 0.1], [0.13, -0.3], [-0.13, -0.3], [-0.22, 0.1]]})
    sprite("crystal_shine", {"shape": "polygon", "color": "#e8fbff", "pixelsPerUnit": 96,
                             "points": [[0, 0.3], [0.1, 0.1], [0, -0.2], [-0.07, 0.08]]})
    sprite("bullet_token", {"shape": "circle", "size": [0.62, 0.62], "color": "#6b3fa0", "pixelsPerUnit": 96})
    sprite("trunk", {"shape": "rect", "size": [0.32, 1.6], "color": "#6b4528", "pixelsPerUnit": 48, "pivot": [0.5, 0]})
    sprite("canopy", {"shape": "circle", "size": [1.6, 1.6], "color": "#3f9a4f", "pixelsPerUnit": 48})
    sprite("canopy_light", {"shape": "circle", "size": [1.0, 1.0], "color": "#56b561", "pixelsPerUnit": 48})
    sprite("bush", {"shape": "circle", "size": [1.2, 0.8], "color": "#3f9a4f", "pixelsPerUnit": 48})
    sprite("rock", {"shape": "roundrect", "size": [0.9, 0.5], "radius": 0.2, "color": "#8e96a3", "pixelsPerUnit": 64})
    sprite("spark", {"shape": "circle", "size": [1, 1], "color": "#ffffff", "pixelsPerUnit": 32})

    files["content/sprites/bg_far.png"] = far_picture()
    files["content/sprites/bg_hills.png"] = hills_picture()
    put_json("content/materials/bg_far.json", {"texture": "bg_far", "tiling": [1.5, 1], "offset": [0, 0]})
    put_json("content/materials/bg_hills.json", {"texture": "bg_hills", "tiling": [2, 1], "offset": [0, 0]})


# ---------------------------------------------------------------- scene helpers

def comp(kind, **fields):
    d = {"type": kind}
    d.update(fields)
    return d


def obj(name, pos=None, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if pos is not None:
        o["position"] = [round(pos[0], 3), round(pos[1], 3), pos[2] if len(pos) > 2 else 0]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def sound_objects(tune):
    """The scene's sound bank (jump, landing, block, hurt, death, pages) and its
    music, which comes in over the scene before and carries on into a scene
    with the same tune."""
    return [obj("Sounds", None, [comp("AudioSource", playOnAwake=False, volume=0.8),
                                 comp("SoundBank", jump="jump", land="land", block="block", hurt="hurt", death="death",
                                      pageOpen="page_open", pageClose="page_close")]),
            obj("Music", None, [comp("AudioSource", clip=tune, loop=True, playOnAwake=False, volume=0.7, music=True, fade=0.6),
                                comp("SceneMusic")])]


def page_sound(page_obj, **clips):
    """Gives a page its opening and closing sounds."""
    page_obj["components"].append(comp("PageSound", **clips))
    return page_obj


def spr(name, pos, sprite_name, layer, order=0, scale=None, color=None, **extra):
    c = comp("SpriteRenderer", sprite=sprite_name, sortingLayerName=layer, sortingOrder=order)
    if color:
        c["color"] = color
    o = obj(name, pos, [c], **extra)
    if scale:
        o["scale"] = [round(scale[0], 3), round(scale[1], 3), 1]
    return o


# ---- UI

def rect(anchor=(0.5, 0.5), pivot=None, size=(100, 100), pos=(0, 0), anchor_max=None):
    return comp("UiRect", anchorMin=list(anchor), anchorMax=list(anchor_max or anchor),
                pivot=list(pivot if pivot else anchor), sizeDelta=list(size), anchoredPosition=list(pos))


def ui(name, r, *components, children=None, active=None):
    o = {"name": name, "components": [r] + list(components)}
    if children:
        o["children"] = children
    if active is not None:
        o["active"] = active
    return o


def on_screen_controls():
    """Marks a HUD: its buttons play the game, so the menu focus leaves them
    alone; they show their keys to a keyboard or gamepad player and are not
    drawn while the player has hidden them in the settings."""
    return comp("OnScreenControls", hiddenBy="HideOnScreenButtons")


def text(name, r, s, size=24, color="#ffffff", align="middleCenter", bold=False):
    return ui(name, r, comp("Text", text=s, fontSize=size, color=color, alignment=align, bold=bold, raycastTarget=False))


def image(name, r, sprite_name=None, color=None, catch=False, children=None, active=None):
    c = comp("Image", raycastTarget=catch)
    if sprite_name:
        c["sprite"] = sprite_name
    if color is not None:
        c["color"] = color
    return ui(name, r, c, children=children, active=active)


def panel_sprite(w, h, radius=24, color="#ffffff"):
    name = "ui_panel_%dx%d" % (w, h)
    sprite(name, {"shape": "roundrect", "size": [w / 100.0, h / 100.0], "radius": radius / 100.0, "color": color,
                  "pixelsPerUnit": 100})
    return name


def calls(*items):
    out = []
    for target, component, call, *arg in items:
        c = {"target": target, "call": call}
        if component:
            c["component"] = component
        if arg:
            c["arg"] = arg[0]
        out.append(c)
    return out


def shortcut(keys):
    """The keyboard and gamepad control of a button: an input name, "back" for the back key, or both."""
    if not keys:
        return []
    names = [k for k in keys.split("+") if k != "back"]
    c = comp("ButtonShortcut", input=names[0] if names else "")
    if "back" in keys.split("+"):
        c["back"] = True
    return [c]


def round_button(name, r, icon, label, normal, pressed, press=None, release=None, click=None, active=None,
                 icon_scale=0.5, extra_children=None, keys=None):
    size = r["sizeDelta"][0]
    b = comp("Button", normalColor=normal, pressedColor=pressed, disabledColor=[0.4, 0.4, 0.4, 0.4])
    if press:
        b["onPress"] = press
    if release:
        b["onRelease"] = release
    if click:
        b["onClick"] = click
    kids = [image("Icon", rect(size=(size * icon_scale, size * icon_scale), pos=(0, size * 0.07)), icon, [1, 1, 1, 0.95])]
    if label:
        kids.append(text("Label", rect(anchor=(0.5, 0), size=(size, 26), pos=(0, size * 0.1)), label,
                         size=max(14, int(size * 0.13)), color=[1, 1, 1, 0.9], bold=True))
    kids += extra_children or []
    heard = [comp("ButtonSound", clip="click")] if click else []  # a click is heard; a held action sounds as itself
    return ui(name, r, comp("Image", sprite="ui_circle", color=normal), b, *shortcut(keys), *heard, children=kids,
              active=active)


def shield_button():
    """Armed by the level's shield power-up; a press puts the shield on."""
    b = round_button("ShieldButton", rect(anchor=(1, 0), pivot=(0.5, 0.5), size=(100, 100), pos=(-270, 262)), "icon_block",
                     "SHIELD", [0.16, 0.36, 0.56, 0.7], [0.4, 0.7, 1, 0.9],
                     click=calls(("/ShieldPowerUp", "PowerCover", "PowerBlockbtnShow")))
    b["components"][2]["interactable"] = False
    return b


def pill_button(name, pos, w, h, label, color, pressed, click, anchor=(0.5, 0.5), font=30, keys=None):
    sp = panel_sprite(w, h, radius=h // 2)
    b = comp("Button", normalColor=color, pressedColor=pressed, disabledColor=[0.4, 0.4, 0.4, 0.5], onClick=click)
    return ui(name, rect(anchor=anchor, size=(w, h), pos=pos), comp("Image", sprite=sp, color=color), b, *shortcut(keys),
              children=[text("Label", rect(size=(w, h)), label, size=font, bold=True)])


GREEN = [0.24, 0.68, 0.36, 1]
GREEN_DOWN = [0.16, 0.48, 0.25, 1]
ORANGE = [0.93, 0.55, 0.16, 1]
ORANGE_DOWN = [0.7, 0.4, 0.1, 1]
BLUE = [0.23, 0.53, 0.88, 1]
BLUE_DOWN = [0.15, 0.36, 0.62, 1]
GREY = [0.4, 0.45, 0.55, 1]
GREY_DOWN = [0.24, 0.27, 0.33, 1]
DIM = [0.02, 0.04, 0.08, 0.66]
PANEL = [0.13, 0.19, 0.28, 0.98]


def page(name, w, h, title, title_color, children, active=False):
    sp = panel_sprite(w, h)
    kids = [text("Title", rect(anchor=(0.5, 1), size=(w - 40, 70), pos=(0, -24)), title, size=50, color=title_color, bold=True)]
    kids += children
    return image(name, rect(anchor=(0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5), size=(0, 0)), None, DIM, catch=True,
                 active=active, children=[image("Panel", rect(size=(w, h)), sp, PANEL, catch=True, children=kids)])


# ---------------------------------------------------------------- rewards and milestones

def reward_buttons(page_name, y, skip):
    """The rewarded videos a page offers: 300 coins, and on a lost level the
    skip to the next one; the balance beside them changes as soon as a video pays."""
    relay = "/Canvas/%s" % page_name
    kids = []
    if skip:
        kids.append(pill_button("SkipVideo", (140, y), 260, 64, "Skip level (video)", ORANGE, ORANGE_DOWN,
                                calls((relay, "AdButtons", "SkipClick")), font=22))
    kids.append(pill_button("CoinsVideo", (-140 if skip else -70, y), 260, 64, "+300 coins (video)", GREEN, GREEN_DOWN,
                            calls((relay, "AdButtons", "CoinsClick")), font=22))
    # The balance: the coin, and the count read from just right of it.
    at, row = (-30, y - 62) if skip else (100, y)
    coins = ui("Coins", rect(pivot=(0, 0.5), size=(160, 40), pos=(at + 22, row)),
               comp("Text", text="0", fontSize=26, color="#ffc83d", alignment="middleLeft", bold=True, raycastTarget=False),
               comp("CoinController"))
    return kids + [image("CoinIcon", rect(size=(30, 30), pos=(at, row)), "ui_coin"), coins]


# The achievements won on a main-world level's win page: its number, then the
# components whose milestone it is. The world has nine levels so far, so the
# stages past its end (14, 21 and the end) are marked by its last level.
MILESTONES = {2: ["AchievementLevel2"], 4: ["AchievementLevel4"], 6: ["AchievementLevel6"],
              7: ["AchievementLevel7", "Achievement9"], 8: ["AchievementLevel8"],
              9: ["Achievement10", "Achievement11", "Achievement12"]}
ACHIEVEMENT_FLAGS = {"AchievementLevel2": "nameLevel2Comp", "AchievementLevel4": "nameLevel4Comp",
                     "AchievementLevel6": "nameLevel6Comp", "AchievementLevel7": "nameLevel7Comp",
                     "AchievementLevel8": "nameLevel8Comp", "Achievement9": "nameLevel2Comp",
                     "Achievement10": "nameLevel2Comp", "Achievement11": "nameLevel2Comp", "Achievement12": "nameLevel2Comp"}


def milestone_components():
    """Every win page carries the world's achievements silenced; a level
    switches on those whose milestone it is (win_page_milestones)."""
    return [comp(kind, **{flag: True}) for kind, flag in ACHIEVEMENT_FLAGS.items()]


def win_page_milestones(number):
    fields = {"WinPage:Pack7LevelUnlock": {"currentLevel": number}}
    for kind in MILESTONES.get(number, []):
        fields["WinPage:" + kind] = {ACHIEVEMENT_FLAGS[kind]: False}
    return fields


# ---------------------------------------------------------------- the level

# Each level of the world at another hour of the same day.
PALETTES = {
    "day": {"sky": "sky", "skyColors": ["#3d7fd1", "#c3e4f3"], "backdrop": "#9fd0ee", "sun": [1, 1, 1, 1],
            "far": [1, 1, 1, 1], "hills": [1, 1, 1, 1], "world": [1, 1, 1, 1]},
    "evening": {"sky": "sky_evening", "skyColors": ["#d9774a", "#fbe0a8"], "backdrop": "#f3c48c", "sun": [1, 0.86, 0.6, 1],
                "far": [1, 0.86, 0.8, 1], "hills": [0.98, 0.9, 0.7, 1], "world": [1, 0.95, 0.84, 1]},
    "dusk": {"sky": "sky_dusk", "skyColors": ["#27306a", "#c4709a"], "backdrop": "#7a5a8e", "sun": [1, 0.84, 0.9, 1],
             "far": [0.72, 0.68, 0.9, 1], "hills": [0.62, 0.74, 0.74, 1], "world": [0.66, 0.7, 0.88, 1]},
}


def tint(rgb, t):
    return [round(rgb[i] * t[i], 4) for i in range(3)] + [1]


class Level:
    def __init__(self, name, number, next_level, seed, palette="day"):
        self.palette = PALETTES[palette]
        self.name = name
        self.number = number
        self.next_level = next_level
        self.rng = random.Random(seed)
        self.x = 0.0
        self.ground = []     # [x0, x1] ground spans with their top at y = 0
        self.objects = []    # world objects
        self.plan = []       # bot actions
        self.pits = 0
        self.count = {}
        self.spans = []       # [x0, x1] of every obstacle, to keep checkpoints off them
        self.checkpoints = []  # (object, wanted x)
        self.ground_start = -12.0

    def uid(self, kind):
        self.count[kind] = self.count.get(kind, 0) + 1
        return "%s%d" % (kind, self.count[kind])

    # -- building blocks; each advances the cursor over what it puts down
    def run(self, length):
        self.x += length

    def gap(self, width):
        self.close_ground(self.x)
        start = self.x
        self.x += width
        self.ground.append([self.x, None])
        self.spans.append([start, self.x])
        # A gap of four takes the whole jump: it has to start at the edge.
        lead = 1.1 if width < 4 else 0.6
        self.plan.append({"x": round(start - lead, 2), "do": "jump", "why": "gap"})

    def close_ground(self, at):
        if not self.ground:
            self.ground.append([self.ground_start, None])
        self.ground[-1][1] = at

    def spikes(self, width):
        n = int(round(width))
        name = self.uid("Spikes")
        kids = []
        for i in range(n):
            kids.append(spr("Tooth%d" % i, (i - (n - 1) / 2.0, 0.0), "spikes", "Ground", 3))
        kids.append(spr("Base", (0, 0.05), "spike_base", "Ground", 2, scale=(n, 1)))
        self.objects.append(obj(name, (self.x + n / 2.0, 0), [
            comp("BoxCollider2D", isTrigger=True, size=[n - 0.3, 0.5], offset=[0, 0.25]),
            comp("HurtPlayer", damageToGive=1)], kids, layer="Hazard"))
        # A bed of four teeth takes the whole jump: it has to start at its edge.
        lead = 1.5 if n < 4 else 0.8
        self.plan.append({"x": round(self.x - lead, 2), "do": "jump", "why": "spikes"})
        self.spans.append([self.x, self.x + n])
        self.x += n

    def saw(self, bob=False, hang=1.75):
        name = self.uid("Saw")
        x = self.x + 0.5
        parts = [spr("Chain", (0, 2.2), "chain", "Foreground", 0, scale=(1, 4.4)),
                 spr("Blade", (0, 0), "saw", "Foreground", 1), spr("Hub", (0, 0), "saw_hub", "Foreground", 2)]
        comps = [comp("CircleCollider2D", isTrigger=True, radius=0.5),
                 comp("Cutter", damageToGive=2, CutterSound="%s/%s" % (name, "Blade"))]
        parts[1]["components"].append(comp("AudioSource", clip="blade", playOnAwake=False, volume=0.8))
        if bob:
            comps.append(comp("TranslateBackForth", pos1=[x, hang, 0], pos2=[x, hang + 0.9, 0], lerpTime=0.7,
                              waitTime=0.15, freezeX=True, freezeZ=True))
        self.objects.append(obj(name, (x, hang), comps, parts, layer="Hazard"))
        self.plan.append({"x": round(x - 2.6, 2), "do": "duck", "until": round(x + 1.2, 2), "why": "saw"})
        self.spans.append([x - 1, x + 1])
        self.x += 1.0

    def soldier(self, band=4.0, speed=1.4):
        name = self.uid("Soldier")
        x = self.x + band
        # The soldier is drawn facing right; mirrored, he faces the oncoming hero.
        self.objects.append(place("Soldier", name, (x, 0), fields={"ObjectMove": {"amounttomovex": band, "speed": speed}}))
        self.plan.append({"x": round(self.x - 12, 2), "do": "jumpOver", "target": name, "why": "soldier",
                          "band": [round(x - band, 3), round(x, 3)], "speed": speed})
        self.spans.append([x - band - 1.5, x + 1.5])
        self.x += band + 1.0

    def lava(self, width, back=44.0):
        """A lava pit with a floor: falling in costs a trip back to the checkpoint."""
        self.pits += 1
        cp = self.uid("Checkpoint")
        flag = obj(cp, (self.x - back, 0), None, [
            spr("Pole", (0, 0), "pole", "Default", 0, scale=(1, 0.8)),
            spr("Flag", (0.07, 2.5), "flag_blue", "Default", 1)])
        self.objects.append(flag)
        self.checkpoints.append((flag, self.x - back))
        self.close_ground(self.x)
        start = self.x
        self.x += width
        self.ground.append([self.x, None])
        name = self.uid("LavaPit")
        mid = start + width / 2.0
        kids = [spr("Lava", (0, -3.0), "lava", "Foreground", 0, scale=(width + 0.2, 6.0)),
                obj("Floor", (0, -2.4), [comp("BoxCollider2D", size=[width + 0.4, 0.8])], tag="Ground", layer="Ground")]
        for i in range(3):
            kids.append(spr("Bubble%d" % i, (self.rng.uniform(-width / 2 + 0.4, width / 2 - 0.4), -0.12), "lava_bubble",
                            "Foreground", 1))
        self.objects.append(obj(name, (mid, 0), [
            comp("BoxCollider2D", isTrigger=True, size=[width, 1.4], offset=[0, -0.9]),
            comp("Hazard", start=cp, Explode="Poof")], kids, layer="Hazard"))
        self.plan.append({"x": round(start - 1.1, 2), "do": "jump", "why": "lava"})
        self.spans.append([start, self.x])

    def lift(self, left=2.6, right=2.6, low=-0.9, high=0.9, speed=1.6):
        """A gap with a platform going up and down in the middle of it."""
        self.close_ground(self.x)
        start = self.x
        w = 3.0
        cx = start + left + w / 2.0
        name = self.uid("Lift")
        self.objects.append(obj(name, (cx, 0), [
            comp("MovingPlatform", platform=name + "/Platform", startTransform=name + "/Low", endTransform=name + "/High",
                 platformSpeed=speed)], [
            obj("Low", (0, low)), obj("High", (0, high)),
            obj("Platform", (0, high), [comp("Body2D", bodyType="kinematic"), comp("BoxCollider2D", size=[w, 0.5], offset=[0, -0.25])],
                [spr("Plank", (0, -0.25), "plank", "Ground", 4), spr("Top", (0, -0.07), "plank_top", "Ground", 5)],
                tag="Ground", layer="Ground")]))
        self.x = start + left + w + right
        self.ground.append([self.x, None])
        self.spans.append([start, self.x])
        self.plan.append({"x": round(start - 0.9, 2), "do": "jump", "why": "onto lift"})
        self.plan.append({"x": round(start + left + w - 0.9, 2), "do": "jump", "why": "off lift"})

    def finish(self, after=10.0):
        self.goal_x = self.x + 4
        self.x += after
        self.close_ground(self.x + 14)
        for flag, wanted in self.checkpoints:
            flag["position"][0] = round(self.safe_spot(wanted), 3)
        self.pickups()

    def pickups(self):
        """Crystals at head height along the run, where nothing else needs the
        player's attention, so that a clean run collects them on its way; the
        second spot and one past the middle hold bullets for the ranged strike."""
        spots = []
        x = 6.0
        while x < self.goal_x - 6:
            if self.on_ground(x, 1.5) and all(x < a - 3.0 or x > b + 2.0 for a, b in self.spans):
                spots.append(x)
                x += 18.0
            else:
                x += 0.5
        bullets = {1, len(spots) // 2 + 1}
        shield = 2
        for i, x in enumerate(spots):
            if i == shield:
                self.objects.append(obj("ShieldPowerUp", (x, 1.1), [
                    comp("BoxCollider2D", isTrigger=True, size=[0.7, 0.7]),
                    comp("SpriteRenderer", sprite="icon_block", sortingLayerName="Default", sortingOrder=5,
                         color=[0.6, 0.85, 1, 1]),
                    comp("PowerCover", bling="PickupSound", shitcollider="Hero/HeroBody", Playercollider="Hero/ShieldBody",
                         Playercover="Hero/Cover", PowerButton="Canvas/Hud/ShieldButton",
                         Attack1visible="Canvas/Hud/SwordButton", Attack2visible="Canvas/Hud/RangedButton",
                         duckBtn="Canvas/Hud/DuckButton")], layer="Pickup"))
            elif i in bullets:
                name = self.uid("BulletPickup")
                self.objects.append(obj(name, (x, 1.1), [
                    comp("BoxCollider2D", isTrigger=True, size=[0.7, 0.7]),
                    comp("BulletCoin", bling="PickupSound", bulletButton="Canvas/Hud/RangedButton")], [
                    spr("Token", (0, 0), "bullet_token", "Default", 4),
                    spr("Bullet", (0, 0), "ui_bullet", "Default", 5, scale=(0.5, 0.5))], layer="Pickup"))
            else:
                name = self.uid("Crystal")
                self.objects.append(obj(name, (x, 1.1), [
                    comp("BoxCollider2D", isTrigger=True, size=[0.6, 0.8]),
                    comp("Crystals", bling="PickupSound")], [
                    spr("Glow", (0, 0), "soft_dot", "Default", 3, color=[0.5, 0.9, 1, 0.45], scale=(1.3, 1.3)),
                    spr("Gem", (0, 0), "crystal", "Default", 4),
                    spr("Shine", (-0.04, 0.03), "crystal_shine", "Default", 5)], layer="Pickup"))
        # The first bullet picked up is spent on the next soldier far enough
        # ahead; the second is kept for later.
        loaded = sorted(spots[i] for i in bullets if i < len(spots))[:1]
        for a in sorted((a for a in self.plan if a["do"] == "jumpOver"), key=lambda a: a["x"]):
            shoot_at = a["band"][0] - 6.0
            if loaded and loaded[0] < shoot_at - 2.0:
                loaded.pop(0)
                self.plan.append({"x": round(shoot_at, 2), "do": "shoot", "target": a["target"], "why": "soldier"})

    def safe_spot(self, wanted):
        """The point nearest `wanted` on solid ground and well away from every
        obstacle, so that a hero put back there is not hurt at once."""
        for step in range(0, 200):
            for x in (wanted + step * 0.25, wanted - step * 0.25):
                if self.on_ground(x, 1.5) and all(x < a - 3.0 or x > b + 1.5 for a, b in self.spans):
                    return x
        raise ValueError("no safe checkpoint near %.1f in %s" % (wanted, self.name))

    # -- the whole scene
    def scene(self):
        objs = []
        objs.append(obj("SaveManager", None, [comp("SaveManager")]))
        objs.append(obj("AdvoraExample", None, [comp("AdvoraExample")]))
        objs.append(obj("GInterstitialAd", None, [comp("GInterstitialAd")]))
        objs.append(obj("OvatoAds", None, [comp("OvatoAds")]))
        objs.append(obj("AdManager", None, [comp("AdManager")]))
        objs.append(obj("LevelSettings", None, [comp("CurrentLevel", currentLevel=self.number), comp("timescale1")]))
        objs.append(self.camera_placement())
        objs.append(self.hero_placement())
        objs.append(place("MainLevelManager", "LevelManager"))
        objs.append(obj("PickupSound", None, [comp("AudioSource", clip="coin", playOnAwake=False, volume=0.8)]))
        objs += sound_objects("music_run")
        objs += self.ground_objects()
        objs += self.scenery()
        objs += self.objects
        objs.append(self.goal_placement())
        # Behind the ground and in front of the hills: the gaps show a dark drop.
        objs.append(spr("Abyss", ((self.goal_x + self.ground_start) / 2.0, -7.0), "abyss", "Background", 9,
                        scale=(self.goal_x - self.ground_start + 60, 14)))
        objs.append(obj("KillPlane", (self.goal_x / 2.0, KILL_Y), [
            comp("BoxCollider2D", isTrigger=True, size=[self.goal_x + 80, 2.0])], tag="KillPlane", layer="Hazard"))
        objs.append(place("LevelCanvas", "Canvas", fields=dict({
            "Hud/LevelTag/LevelName:Text": {"text": "Level 1-%d" % self.number}}, **win_page_milestones(self.number))))
        return objs

    # -- placements of the templates that every level of the world shares
    def camera_placement(self):
        pal, day = self.palette, PALETTES["day"]
        fields = {}
        if pal["backdrop"] != day["backdrop"]:
            fields["Camera"] = {"backgroundColor": pal["backdrop"]}
        if pal["sky"] != day["sky"]:
            fields["Sky:SpriteRenderer"] = {"sprite": pal["sky"]}
        if pal["sun"] != day["sun"]:
            fields["Halo:SpriteRenderer"] = {"color": pal["sun"][:3] + [0.16]}
            fields["Sun:SpriteRenderer"] = {"color": pal["sun"]}
        if pal["far"] != day["far"]:
            fields["Far:QuadRenderer"] = {"color": pal["far"]}
        if pal["hills"] != day["hills"]:
            fields["Hills:QuadRenderer"] = {"color": pal["hills"]}
            fields["HillsBase:SpriteRenderer"] = {"color": hills_base_color(pal)}
        return place("MainCamera", "Main Camera", (0, CAMERA_LIFT, -10), fields=fields)

    def hero_placement(self):
        # The hero's own template knows nothing of the screen; the level wires
        # him to its HUD.
        return place("MainHero", "Hero", (0, 0.05), fields={"Controls": HERO_HUD})

    def goal_placement(self):
        return place("MainGoal", "Goal", (self.goal_x, 0), fields={"Goal": {"levelToLoad": self.next_level}})

    def camera(self):
        pal = PALETTES["day"]
        far = obj("Far", (0, -CAMERA_LIFT + 3.6, 10), [
            comp("QuadRenderer", size=[48, 7.2], material="bg_far", sortingLayerName="Background", sortingOrder=2,
                 color=pal["far"]),
            comp("ParallaxScrollingScript", scrollSpeed=0.012)])
        hills = obj("Hills", (0, -CAMERA_LIFT + 1.2, 10), [
            comp("QuadRenderer", size=[48, 4.8], material="bg_hills", sortingLayerName="Background", sortingOrder=3,
                 color=pal["hills"]),
            comp("MaterialOffset", mat="bg_hills", offset=[0, 0], speed=[0.05, 0])])
        # The hills picture ends at its bottom edge; below it the same green goes
        # on, so a camera lifted by a jump never shows bare sky under the hills.
        base = spr("HillsBase", (0, -CAMERA_LIFT - 1.1 - 6.0, 10), "block", "Background", 2, scale=(60, 12.2),
                   color=hills_base_color(pal))
        return obj("Main Camera", None, [
            comp("Camera", orthographicSize=CAMERA_SIZE, backgroundColor=pal["backdrop"]),
            comp("KeepViewWidth", minWidth=VIEW_MIN_WIDTH, maxZoom=VIEW_MAX_ZOOM),
            comp("CameraController", target="/Hero/CameraTarget"),
            comp("CameraShake")], [
            spr("Sky", (0, 0, 10), pal["sky"], "Background", 0, scale=(60, 2 * CAMERA_SIZE + 2)),
            spr("Halo", (5.6, 3.0, 10), "sun", "Background", 1, color=pal["sun"][:3] + [0.16], scale=(1.25, 1.25)),
            spr("Sun", (5.6, 3.0, 10), "sun", "Background", 1, scale=(0.8, 0.8), color=pal["sun"]),
            far, hills, base], tag="MainCamera")

    def hero(self):
        return obj("Hero", None, [
            comp("Body2D", bodyType="dynamic", gravityScale=HERO_GRAVITY, freezeRotation=True, mass=1),
            comp("CapsuleCollider2D", size=[0.7, 1.8], offset=[0, 0.9], friction=0),
            comp("SkeletonAnimation", skeleton="raje", animation="Raje Run", loop=True, mix=0.08),
            comp("SkeletonRenderer", sortingLayerName="Character", sortingOrder=3),
            comp("AudioSource", clip="sword", playOnAwake=False, volume=0.7),
            comp("Controls", movespeed=RUN_SPEED, jumpheight=JUMP_SPEED, CamaraShek=True, knockbackForce=4,
                 knockbackLength=0.3, groundCheck="Hero/GroundCheck", groundCheckRadius=0.2, whatIsGround=["Ground"],
                 trail="Hero/Trail", playerhit="Hero/SwordHit", Enmmyhit="Hero/HeroBody", playerhit2="Hero/RangedHit",
                 hitoverPlayer="Hero/HitOver"),
            comp("Touch"), comp("HurtFlash")], [
            obj("GroundCheck", (0, -0.02)),
            obj("CameraTarget", (0, CAMERA_LIFT)),
            obj("HeroBody", (0, 0.9), [comp("BoxCollider2D", isTrigger=True, size=[0.6, 1.5])], tag="PlayerEnmmyhit",
                layer="Player"),
            obj("HitOver", (0, 1.6), [comp("BoxCollider2D", isTrigger=True, size=[0.5, 0.4])], tag="HitOver", layer="Player"),
            obj("SwordHit", (0.9, 1.0), [comp("BoxCollider2D", isTrigger=True, size=[1.2, 1.2])], tag="PlayerHit",
                layer="Player", active=False),
            obj("RangedHit", (3.0, 1.0), [comp("BoxCollider2D", isTrigger=True, size=[5.0, 0.5])], tag="PlayerHit2",
                layer="Player", active=False),
            obj("Trail", (-0.15, 1.0), [comp("TrailRenderer", time=0.22, startWidth=0.35, endWidth=0.0,
                                              startColor=[1, 1, 1, 0.35], endColor=[0.6, 0.85, 1, 0], minVertexDistance=0.1)]),
            # Under the shield power-up: a collider nothing hurts, and the bubble.
            obj("ShieldBody", (0, 0.9), [comp("BoxCollider2D", isTrigger=True, size=[0.8, 1.8])], layer="Player", active=False),
            obj("Cover", (0, 0.95), [comp("LineRenderer", useWorldSpace=False, loop=True, startWidth=0.12, endWidth=0.12,
                                          startColor=[0.6, 0.85, 1, 0.8], endColor=[0.6, 0.85, 1, 0.8],
                                          sortingLayerName="Character", sortingOrder=6,
                                          positions=[[round(1.05 * math.cos(a * math.pi / 12), 3),
                                                      round(1.25 * math.sin(a * math.pi / 12), 3), 0] for a in range(24)])],
                active=False)],
            tag="Player", layer="Player")

    def ground_objects(self):
        out = []
        for i, (x0, x1) in enumerate(self.ground):
            w = x1 - x0
            lit = self.palette["world"]
            kids = [spr("Soil", (0, -GROUND_DEPTH / 2.0), "soil", "Ground", 0, scale=(w, GROUND_DEPTH), color=lit),
                    spr("Grass", (0, -0.12), "grass", "Ground", 2, scale=(w + 0.16, 1), color=lit)]
            for k in range(int(w / 2.2)):
                kids.append(spr("Pebble%d" % k, (self.rng.uniform(-w / 2 + 0.3, w / 2 - 0.3), self.rng.uniform(-5.5, -0.8)),
                                "pebble", "Ground", 1, color=lit))
            out.append(obj("Ground%d" % (i + 1), ((x0 + x1) / 2.0, 0), [
                comp("BoxCollider2D", size=[w, GROUND_DEPTH], offset=[0, -GROUND_DEPTH / 2.0], friction=0)], kids,
                tag="Ground", layer="Ground"))
        return out

    def on_ground(self, x, margin=1.0):
        return any(x0 + margin <= x <= x1 - margin for x0, x1 in self.ground)

    def clear_of_hazards(self, x):
        for p in self.plan:
            if abs(p["x"] + 1.5 - x) < 2.5:
                return False
        return True

    def scenery(self):
        out = []
        x = self.ground_start + 2
        n = 0
        lit = self.palette["world"]
        while x < self.goal_x + 12:
            x += self.rng.uniform(4.5, 9.0)
            if not self.on_ground(x, 1.2) or not self.clear_of_hazards(x):
                continue
            n += 1
            kind = self.rng.random()
            if kind < 0.45:
                s = self.rng.uniform(0.8, 1.25)
                tree = place("Tree", "Tree%d" % n, (x, 0))
                tree["scale"] = [round(s, 3), round(s, 3), 1]
                if lit != PALETTES["day"]["world"]:
                    tree["fields"] = {part + ":SpriteRenderer": {"color": lit} for part in TREE_PARTS}
                out.append(tree)
            elif kind < 0.8:
                out.append(spr("Bush%d" % n, (x, 0.2), "bush", "Background", 6, color=lit))
            else:
                out.append(spr("Rock%d" % n, (x, 0.15), "rock", "Background", 6, color=lit))
        return out

    def goal(self):
        return obj("Goal", None, [
            comp("BoxCollider2D", isTrigger=True, size=[1.0, 6.0], offset=[0, 3.0]),
            comp("Goal", Levelup="/Canvas/WinPage", timerText="/Canvas/Hud/Timer/Text")], [
            spr("Pole", (0, 0), "pole", "Default", 0, scale=(1.4, 1.3)),
            spr("Flag", (0.1, 4.1), "flag_goal", "Default", 1),
            spr("Star", (0.8, 3.5), "goal_star", "Default", 2)], layer="Goal")

    def canvas(self):
        hud = self.hud()
        pause = page("PausePage", 520, 430, "Paused", "#ffffff", [
            pill_button("Resume", (0, 50), 320, 74, "Resume", GREEN, GREEN_DOWN, calls(("/Hero", "Controls", "GamePausePlay"))),
            pill_button("Restart", (0, -40), 320, 74, "Restart", ORANGE, ORANGE_DOWN, calls(("/Hero", "Controls", "GamePauseRestart"))),
            pill_button("Home", (0, -130), 320, 74, "Level map", BLUE, BLUE_DOWN, calls(("/Hero", "Controls", "GamePauseHome")))])
        # Every action of the kit with what works it now, keys and gamepad,
        # read from the input map as the player has bound it.
        howto_actions = [
            ("icon_jump", "JUMP gaps, spikes, lava, soldiers", "Jump"),
            ("icon_duck", "Hold DUCK under the saw blades", "Duck"),
            ("icon_sword", "SWORD: soldiers, through saws", "Attack"),
            ("icon_block", "BLOCK the blows and arrows", "Block"),
            ("icon_ranged", "SHOOT, when you have bullets", "Shoot"),
            (None, "PAUSE the run", "Pause"),
            (None, "This page", "Help"),
        ]
        rows = [text("KeysHead", rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(180, 30), pos=(28, 152)), "Keys", size=19,
                     color="#ffc83d", align="middleLeft", bold=True),
                text("PadHead", rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(160, 30), pos=(215, 152)), "Gamepad", size=19,
                     color=[0.8, 0.86, 0.95, 1], align="middleLeft", bold=True)]
        for i, (icon, line, control) in enumerate(howto_actions):
            y = 118 - i * 39
            if icon:
                rows.append(image("Icon%d" % (i + 1), rect(size=(38, 38), pos=(-340, y)), icon, [1, 1, 1, 1]))
            # One line each, drawn a little smaller where a screen's scale
            # would break it onto the row below.
            line_text = text("Line%d" % (i + 1), rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(330, 40), pos=(-312, y)), line,
                             size=20, align="middleLeft")
            line_text["components"][-1].update(wrap=False, shrink=True)
            rows.append(line_text)
            for name, show, x, w, color in (("Keys", "keys", 28, 180, "#ffc83d"), ("Pad", "pad", 215, 160, [0.8, 0.86, 0.95, 1])):
                rows.append(ui("%s%d" % (name, i + 1), rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(w, 40), pos=(x, y)),
                               comp("Text", text="", fontSize=18, color=color, alignment="middleLeft", bold=True,
                                    raycastTarget=False, wrap=False, shrink=True),
                               comp("InputLabel", control=control, show=show)))
        rows.append(image("StarIcon", rect(size=(40, 40), pos=(-340, -160)), "ui_star_on"))
        rows.append(text("Stars", rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(680, 44), pos=(-310, -160)),
                         "Reach the golden flag in under 65 seconds for three stars.", size=21, align="middleLeft"))
        howto = page("HowToPage", 780, 600, "How to play", "#ffc83d", rows + [
            text("Intro", rect(anchor=(0.5, 1), size=(700, 40), pos=(0, -92)), "Raje runs by himself - you time his moves.",
                 size=24, color=[0.8, 0.86, 0.95, 1]),
            pill_button("Close", (0, -220), 300, 72, "Let's go!", GREEN, GREEN_DOWN, calls(("/Hero", "Controls", "howtoPausePlay")),
                        keys="Submit+back")])
        over = page("GameOverPage", 600, 580, "Game Over", "#ff6b6b", [
            text("Message", rect(size=(480, 60), pos=(0, 165)), "Raje lost his only life.", size=28, color=[0.85, 0.88, 0.95, 1]),
            ui("Hearts", rect(size=(160, 36), pos=(0, 118)), children=[
                image("Heart%d" % (i + 1), rect(size=(36, 33), pos=((i - 1) * 48, 0)), "ui_heart_full") for i in range(3)]),
            pill_button("Restart", (0, 50), 320, 74, "Try again", GREEN, GREEN_DOWN, calls(("/LevelManager", "LevelManager", "GameOverRestart")),
                        keys="Submit"),
            pill_button("Home", (0, -35), 320, 74, "Main menu", BLUE, BLUE_DOWN, calls(("/LevelManager", "LevelManager", "GameOverHome")))] +
            reward_buttons("GameOverPage", -130, skip=True))
        over["components"].append(comp("AdButtons"))
        stars = []
        for i in range(3):
            size = 110 if i == 1 else 92
            stars.append(image("star%d" % (i + 1), rect(size=(size, size), pos=((i - 1) * 120, 96 + (12 if i == 1 else 0))), "ui_star_off"))
        win = page("WinPage", 620, 620, "Level complete!", "#ffc83d", reward_buttons("WinPage", -272, skip=False) + stars + [
            text("Time", rect(size=(400, 44), pos=(0, 28)), "Time 00:00", size=32, bold=True),
            text("Message", rect(size=(560, 40), pos=(0, -16)), "", size=22, color=[0.8, 0.86, 0.95, 1]),
            pill_button("Next", (0, -90), 340, 80, "Next level", GREEN, GREEN_DOWN, calls(("/Goal", "Goal", "SelectNlevel")), font=32,
                        keys="Submit"),
            pill_button("Retry", (-90, -190), 170, 66, "Retry", ORANGE, ORANGE_DOWN, calls(("/Goal", "Goal", "RestartGame")), font=26),
            pill_button("Home", (90, -190), 170, 66, "Menu", BLUE, BLUE_DOWN, calls(("/Goal", "Goal", "HomeGame")), font=26)])
        win["components"] += [comp("AdButtons"), comp("Pack7LevelUnlock")] + milestone_components()
        win["components"].append(comp("WinStars", star1="WinPage/Panel/star1", star2="WinPage/Panel/star2",
                                      star3="WinPage/Panel/star3", starOn="ui_star_on", starOff="ui_star_off",
                                      timeText="WinPage/Panel/Time", messageText="WinPage/Panel/Message"))
        # The resume button stands in for the pause button while the pause page
        # is up, so it comes after the page's dimming and stays pressable.
        resume = round_button("ResumeButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(-58, -56)), "icon_play",
                              None, [0.12, 0.42, 0.22, 0.95], [0.3, 0.8, 0.45, 1], click=calls(("/Hero", "Controls", "GamePausePlay")),
                              icon_scale=0.45, keys="Pause+back")
        page_sound(pause, open="page_open", close="page_close")
        page_sound(howto, open="page_open", close="page_close")
        page_sound(over, open="lose")
        page_sound(win, open="win")
        kids = []
        for part in (hud, pause, resume, howto, over, win):
            if part is resume:
                kids.append(part)
                continue
            put_json("content/templates/%s.json" % part["name"], part, compact=True)
            kids.append({"template": part["name"]})
        return obj("Canvas", None, [comp("Canvas"), comp("CanvasScaler", referenceResolution=[1280, 720], matchWidthOrHeight=HUD_MATCH)],
                   kids)

    def hud(self):
        hearts = []
        for i in range(3):
            hearts.append(image("Heart%d" % (i + 1), rect(anchor=(0, 0.5), size=(50, 46), pos=(25 + i * 56, 0)), "ui_heart_back",
                                children=[image("Fill", rect(size=(42, 38), pos=(0, 1)), "ui_heart_full")]))
        touch = "/Hero"
        left = [
            round_button("DuckButton", rect(anchor=(0, 0), pivot=(0.5, 0.5), size=(150, 150), pos=(105, 105)), "icon_duck",
                         "DUCK", [0.1, 0.16, 0.26, 0.62], [0.3, 0.5, 0.8, 0.8],
                         press=calls((touch, "Touch", "DuckArrow")), release=calls((touch, "Touch", "ReleaseDuckArrow")),
                         keys="Duck"),
            round_button("BlockButton", rect(anchor=(0, 0), pivot=(0.5, 0.5), size=(116, 116), pos=(262, 82)), "icon_block",
                         "BLOCK", [0.1, 0.16, 0.26, 0.62], [0.3, 0.5, 0.8, 0.8], press=calls((touch, "Touch", "Block")),
                         keys="Block")]
        right = [
            round_button("JumpButton", rect(anchor=(1, 0), pivot=(0.5, 0.5), size=(160, 160), pos=(-108, 108)), "icon_jump",
                         "JUMP", [0.12, 0.42, 0.22, 0.7], [0.3, 0.8, 0.45, 0.9], press=calls((touch, "Touch", "Jump")),
                         keys="Jump"),
            round_button("SwordButton", rect(anchor=(1, 0), pivot=(0.5, 0.5), size=(130, 130), pos=(-280, 84)), "icon_sword",
                         "SWORD", [0.45, 0.14, 0.14, 0.7], [0.85, 0.3, 0.3, 0.9], press=calls((touch, "Touch", "Attack1")),
                         keys="Attack"),
            round_button("RangedButton", rect(anchor=(1, 0), pivot=(0.5, 0.5), size=(110, 110), pos=(-120, 290)), "icon_ranged",
                         "SHOOT", [0.38, 0.22, 0.5, 0.7], [0.7, 0.45, 0.9, 0.9], press=calls((touch, "Touch", "Attack2")),
                         keys="Shoot"),
            shield_button()]
        top_right = [
            round_button("PauseButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(-58, -56)), "block", None,
                         [0.08, 0.12, 0.2, 0.72], [0.3, 0.4, 0.6, 0.9], click=calls((touch, "Controls", "GamePauseStop")),
                         icon_scale=0.0, keys="Pause+back", extra_children=[
                             image("BarL", rect(size=(12, 34), pos=(-10, 0)), None, [1, 1, 1, 0.95]),
                             image("BarR", rect(size=(12, 34), pos=(10, 0)), None, [1, 1, 1, 0.95])]),
            round_button("HelpButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), size=(78, 78), pos=(-146, -56)), "block", None,
                         [0.08, 0.12, 0.2, 0.72], [0.3, 0.4, 0.6, 0.9], click=calls((touch, "Controls", "howtoPageFun")),
                         icon_scale=0.0, keys="Help", extra_children=[text("Mark", rect(size=(78, 78)), "?", size=44, bold=True)])]
        stats_panel = panel_sprite(320, 150, radius=20)
        top_left = image("Stats", rect(anchor=(0, 1), pivot=(0, 1), size=(320, 150), pos=(12, -12)), stats_panel,
                         [0.03, 0.06, 0.12, 0.62], children=[
            text("LivesText", rect(anchor=(0, 0), pivot=(0, 0), size=(130, 34), pos=(16, 10)), "Lives x 1", size=22,
                 align="middleLeft", bold=True),
            image("Coin", rect(anchor=(0, 0), pivot=(0, 0.5), size=(24, 24), pos=(146, 27)), "ui_coin"),
            text("CoinText", rect(anchor=(0, 0), pivot=(0, 0), size=(64, 34), pos=(176, 10)), "0000", size=22, align="middleLeft"),
            image("Bullet", rect(anchor=(0, 0), pivot=(0, 0.5), size=(28, 16), pos=(248, 27)), "ui_bullet"),
            ui("BulletText", rect(anchor=(0, 0), pivot=(0, 0), size=(34, 34), pos=(282, 10)),
               comp("Text", text="0", fontSize=22, color="#ffffff", alignment="middleLeft", raycastTarget=False),
               comp("BulletController"))])
        # Crystals of this run and the saved gold they add to, under the stats.
        pickups = image("Pickups", rect(anchor=(0, 1), pivot=(0, 1), size=(320, 40), pos=(12, -168)), panel_sprite(320, 40, radius=20),
                        [0.03, 0.06, 0.12, 0.62], children=[
            image("Gem", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(22, 26), pos=(12, 0)), "crystal"),
            ui("CrystalsText", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(170, 34), pos=(40, 0)),
               comp("Text", text="Crystals: 0 / 41", fontSize=20, color="#bff3ff", alignment="middleLeft", raycastTarget=False),
               comp("Score")),
            image("Gold", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(22, 22), pos=(214, 0)), "ui_coin"),
            ui("GoldText", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(80, 34), pos=(242, 0)),
               comp("Text", text="0", fontSize=20, color="#ffe08a", alignment="middleLeft", raycastTarget=False),
               comp("CoinController"))])
        hearts_obj = ui("Hearts", rect(anchor=(0, 1), pivot=(0, 1), size=(200, 50), pos=(16, -22)), children=hearts)
        energy = image("Energy", rect(anchor=(0, 1), pivot=(0, 1), size=(279, 43), pos=(22, -78)), panel_sprite(279, 43, radius=10),
                       [0.02, 0.03, 0.06, 0.85], children=[
            image("Bar", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(265, 30.9), pos=(7, 0)), None, [0, 1, 0, 1]),
            text("Label", rect(size=(265, 30), pos=(0, 0)), "ENERGY", size=16, color=[0, 0, 0, 0.55], bold=True)])
        # Beside the round buttons rather than in the middle, so that it keeps
        # clear of the stats panel on narrow portrait screens too.
        timer = image("Timer", rect(anchor=(1, 1), pivot=(1, 1), size=(150, 56), pos=(-196, -28)), panel_sprite(150, 56, radius=28),
                      [0.03, 0.06, 0.12, 0.62], children=[text("Text", rect(size=(150, 56)), "00:00", size=32, bold=True)])
        level_label = image("LevelTag", rect(anchor=(1, 1), pivot=(0.5, 1), size=(120, 30), pos=(-271, -90)),
                            panel_sprite(120, 30, radius=15), [0.03, 0.06, 0.12, 0.55], children=[
            text("LevelName", rect(size=(120, 30)), "Level", size=18, color=[1, 1, 1, 0.92], bold=True)])
        return ui("Hud", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), on_screen_controls(),
                  children=[top_left, pickups, hearts_obj, energy, timer, level_label] + top_right + left + right)

    def plan_doc(self):
        return {"scene": self.name, "runSpeed": RUN_SPEED, "jumpSpeed": JUMP_SPEED, "gravity": 9.81 * HERO_GRAVITY, "goalX": round(self.goal_x, 2), "pits": self.pits,
                "actions": sorted(self.plan, key=lambda a: a["x"])}


def place(template, name, pos=None, fields=None):
    o = {"template": template, "name": name}
    if pos is not None:
        o["position"] = [round(pos[0], 3), round(pos[1], 3), pos[2] if len(pos) > 2 else 0]
    if fields:
        o["fields"] = fields
    return o


def hills_base_color(pal):
    return tint([84 / 255.0, 150 / 255.0, 76 / 255.0], pal["hills"])


# The hero's fields that name the level's HUD.
HERO_HUD = {"yakıtresmi": "Canvas/Hud/Energy/Bar", "playPauseBtn1": "Canvas/Hud/PauseButton", "playBtn1": "Canvas/ResumeButton",
            "PausePage": "Canvas/PausePage", "howtopage": "Canvas/HowToPage", "bulletButton": "Canvas/Hud/RangedButton",
            "attack_btn1": "Canvas/Hud/SwordButton", "jump_btn": "Canvas/Hud/JumpButton"}


TREE_PARTS = ("Trunk", "Canopy", "Canopy2", "Shine")


def tree_template():
    lit = PALETTES["day"]["world"]
    return obj("Tree", None, None, [
        spr("Trunk", (0, 0), "trunk", "Background", 6, color=lit),
        spr("Canopy", (0, 1.9), "canopy", "Background", 7, color=lit),
        spr("Canopy2", (-0.45, 1.5), "canopy", "Background", 7, scale=(0.7, 0.7), color=lit),
        spr("Shine", (0.2, 2.2), "canopy_light", "Background", 8, scale=(0.8, 0.8), color=lit)])


def level_templates():
    """What every level of the main world repeats, written once: the hero, the
    camera, the canvas with its HUD and pages, the level manager, the goal and
    the soldier. A level places them and gives only what is its own."""
    lv = Level("Template", 1, "", 0)
    put_json("content/templates/MainHero.json", lv.hero(), compact=True)
    put_json("content/templates/MainCamera.json", lv.camera(), compact=True)
    put_json("content/templates/LevelCanvas.json", lv.canvas(), compact=True)
    put_json("content/templates/MainLevelManager.json", obj("LevelManager", None, [
        comp("LevelManager", maxHealth=6, coinText="/Canvas/Hud/Stats/CoinText", heart1="/Canvas/Hud/Hearts/Heart1/Fill",
             heart2="/Canvas/Hud/Hearts/Heart2/Fill", heart3="/Canvas/Hud/Hearts/Heart3/Fill", HeartFull="ui_heart_full",
             HeartHalf="ui_heart_half", HeartEmpty="ui_heart_empty", liveText="/Canvas/Hud/Stats/LivesText",
             gameOverScreen="/Canvas/GameOverPage", gameOverMessage="/Canvas/GameOverPage/Panel/Message",
             gameOverHearts=["/Canvas/GameOverPage/Panel/Hearts/Heart%d" % (i + 1) for i in range(3)])]), compact=True)
    put_json("content/templates/MainGoal.json", lv.goal(), compact=True)
    put_json("content/templates/Tree.json", tree_template(), compact=True)
    put_json("content/templates/Soldier.json", obj("Soldier", None, [
        comp("BoxCollider2D", isTrigger=True, size=[0.8, 1.7], offset=[0, 0.85]),
        comp("SkeletonAnimation", skeleton="soldier", animation="Raje Run", loop=True, timeScale=0.8),
        comp("SkeletonRenderer", sortingLayerName="Character", sortingOrder=1),
        comp("Enemy", onGround=True),
        comp("HurtPlayer", damageToGive=1),
        comp("ObjectMove", amounttomovex=4.0, speed=1.4)], tag="Enemy", layer="Enemy", scale=[-1, 1, 1]), compact=True)


def make_level(name, number, next_level, layout, seed, palette):
    """Builds the level once to learn what its obstacles take, then again with
    the runs between them stretched so that the goal lies where a clean run
    of CLEAN_RUN_SECONDS ends."""
    return make_level_of(Level, name, number, next_level, layout, seed, palette)


def layout_1(lv):
    lv.run(14); lv.gap(2.5)
    lv.run(10); lv.spikes(2)
    lv.run(11); lv.gap(3.0)
    lv.run(10); lv.saw()
    lv.run(11); lv.spikes(3)
    lv.run(10); lv.soldier()
    lv.run(12); lv.lava(3.0)
    lv.run(10); lv.gap(3.5)
    lv.run(10); lv.lift()
    lv.run(10); lv.saw()
    lv.run(9); lv.spikes(2)
    lv.run(10); lv.gap(3.0)
    lv.run(9); lv.soldier(band=5)
    lv.run(10); lv.saw(bob=True)
    lv.run(9); lv.gap(2.5)
    lv.run(10)


def layout_2(lv):
    lv.run(14); lv.spikes(2)
    lv.run(8); lv.gap(3.0)
    lv.run(8); lv.saw()
    lv.run(7); lv.saw(bob=True)
    lv.run(9); lv.soldier()
    lv.run(8); lv.lava(3.0)
    lv.run(8); lv.lift()
    lv.run(8); lv.spikes(3)
    lv.run(7); lv.gap(3.5)
    lv.run(8); lv.saw()
    lv.run(7); lv.soldier(band=5, speed=1.8)
    lv.run(8); lv.lava(3.5)
    lv.run(8); lv.gap(3.0)
    lv.run(7); lv.spikes(2)
    lv.run(8); lv.lift(low=-1.1, high=1.1, speed=2.0)
    lv.run(8); lv.saw(bob=True)
    lv.run(8); lv.gap(3.5)
    lv.run(10)


def layout_3(lv):
    lv.run(14); lv.gap(3.0)
    lv.run(7); lv.saw(bob=True)
    lv.run(6); lv.spikes(3)
    lv.run(7); lv.soldier(speed=1.8)
    lv.run(7); lv.lift(speed=2.0)
    lv.run(6); lv.lava(3.5)
    lv.run(6); lv.saw()
    lv.run(5); lv.gap(3.5)
    lv.run(6); lv.spikes(2)
    lv.run(6); lv.saw(bob=True)
    lv.run(6); lv.soldier(band=5, speed=2.0)
    lv.run(6); lv.lava(3.0)
    lv.run(6); lv.lift(low=-1.1, high=1.1, speed=2.2)
    lv.run(6); lv.spikes(3)
    lv.run(6); lv.gap(3.5)
    lv.run(6); lv.saw()
    lv.run(6); lv.soldier(band=4, speed=2.0)
    lv.run(6); lv.gap(3.0)
    lv.run(6); lv.saw(bob=True)
    lv.run(10)


def layout_4(lv):
    """Spike beds: wide rows of teeth that take a full jump, between the
    obstacles of the first three levels."""
    lv.run(14); lv.spikes(2)
    lv.run(7); lv.spikes(4)
    lv.run(7); lv.gap(3.0)
    lv.run(6); lv.saw(bob=True)
    lv.run(6); lv.spikes(4)
    lv.run(6); lv.soldier(speed=1.8)
    lv.run(6); lv.lava(3.5)
    lv.run(6); lv.spikes(3)
    lv.run(5); lv.lift(speed=2.0)
    lv.run(6); lv.spikes(4)
    lv.run(6); lv.saw()
    lv.run(6); lv.gap(3.5)
    lv.run(6); lv.spikes(4)
    lv.run(6); lv.soldier(band=5, speed=2.0)
    lv.run(6); lv.lava(3.0)
    lv.run(6); lv.spikes(4)
    lv.run(6); lv.saw(bob=True)
    lv.run(6); lv.gap(3.0)
    lv.run(6); lv.spikes(4)
    lv.run(10)


def layout_5(lv):
    """Lava twice in a row: two pits a short run apart, each with its own
    checkpoint, among spike beds, saws and patrols."""
    lv.run(14); lv.spikes(3)
    lv.run(7); lv.lava(3.0)
    lv.run(5); lv.lava(3.0)
    lv.run(6); lv.saw()
    lv.run(6); lv.spikes(4)
    lv.run(6); lv.soldier(speed=2.0)
    lv.run(6); lv.gap(3.5)
    lv.run(6); lv.lava(3.5)
    lv.run(5); lv.lava(3.0)
    lv.run(6); lv.saw(bob=True)
    lv.run(6); lv.lift(low=-1.1, high=1.1, speed=2.2)
    lv.run(6); lv.spikes(4)
    lv.run(6); lv.soldier(band=5, speed=2.0)
    lv.run(6); lv.lava(3.0)
    lv.run(5); lv.lava(3.5)
    lv.run(6); lv.gap(3.0)
    lv.run(6); lv.saw()
    lv.run(6); lv.spikes(3)
    lv.run(10)


def layout_6(lv):
    """Lifts that travel further and faster, one after another, with the
    rest of the world's obstacles packed closer between them."""
    lv.run(14); lv.lift(speed=2.0)
    lv.run(6); lv.spikes(4)
    lv.run(6); lv.lift(low=-1.3, high=1.3, speed=2.4)
    lv.run(6); lv.saw(bob=True)
    lv.run(5); lv.soldier(band=5, speed=2.0)
    lv.run(6); lv.lava(3.5)
    lv.run(5); lv.lift(low=-1.3, high=1.3, speed=2.4)
    lv.run(5); lv.gap(3.5)
    lv.run(5); lv.spikes(4)
    lv.run(5); lv.saw()
    lv.run(5); lv.lift(low=-1.1, high=1.1, speed=2.2)
    lv.run(5); lv.soldier(speed=2.2)
    lv.run(5); lv.lava(3.0)
    lv.run(5); lv.spikes(3)
    lv.run(5); lv.lift(low=-1.3, high=1.3, speed=2.4)
    lv.run(5); lv.saw(bob=True)
    lv.run(5); lv.gap(3.0)
    lv.run(5); lv.spikes(4)
    lv.run(10)


def layout_7(lv):
    """Saws in pairs: a fixed blade and a bobbing one a few steps apart, so
    that the duck is let go and taken again, among everything before."""
    lv.run(14); lv.saw()
    lv.run(4); lv.saw(bob=True)
    lv.run(6); lv.spikes(4)
    lv.run(6); lv.lava(3.5)
    lv.run(5); lv.saw(bob=True)
    lv.run(4); lv.saw()
    lv.run(5); lv.soldier(band=5, speed=2.0)
    lv.run(5); lv.lift(low=-1.3, high=1.3, speed=2.4)
    lv.run(5); lv.gap(3.5)
    lv.run(5); lv.saw()
    lv.run(4); lv.saw(bob=True)
    lv.run(5); lv.spikes(4)
    lv.run(5); lv.lava(3.0)
    lv.run(5); lv.lava(3.0)
    lv.run(5); lv.soldier(speed=2.2)
    lv.run(5); lv.saw(bob=True)
    lv.run(4); lv.saw(bob=True)
    lv.run(5); lv.gap(3.5)
    lv.run(5); lv.spikes(3)
    lv.run(10)


def layout_8(lv):
    """Patrols in pairs: two soldiers a short run apart, the first to be
    jumped or shot and the second met straight after, among the rest."""
    lv.run(14); lv.spikes(3)
    lv.run(6); lv.soldier(speed=1.8)
    lv.run(5); lv.soldier(speed=2.0)
    lv.run(6); lv.saw(bob=True)
    lv.run(5); lv.lava(3.5)
    lv.run(5); lv.spikes(4)
    lv.run(5); lv.lift(low=-1.3, high=1.3, speed=2.4)
    lv.run(5); lv.soldier(band=5, speed=2.0)
    lv.run(5); lv.soldier(speed=2.2)
    lv.run(5); lv.saw()
    lv.run(4); lv.saw(bob=True)
    lv.run(5); lv.gap(3.5)
    lv.run(5); lv.lava(3.0)
    lv.run(5); lv.spikes(4)
    lv.run(5); lv.soldier(band=5, speed=2.2)
    lv.run(5); lv.soldier(speed=2.2)
    lv.run(5); lv.gap(3.0)
    lv.run(5); lv.saw(bob=True)
    lv.run(10)


def layout_9(lv):
    """Wide gaps: drops of four that take a jump from the very edge, with
    the spike beds, paired saws and patrols of the levels before."""
    lv.run(14); lv.gap(3.0)
    lv.run(6); lv.gap(4.0)
    lv.run(6); lv.saw(bob=True)
    lv.run(5); lv.spikes(4)
    lv.run(5); lv.soldier(speed=2.0)
    lv.run(5); lv.gap(4.0)
    lv.run(5); lv.lava(3.5)
    lv.run(5); lv.lift(low=-1.3, high=1.3, speed=2.4)
    lv.run(5); lv.saw()
    lv.run(4); lv.saw(bob=True)
    lv.run(5); lv.gap(4.0)
    lv.run(5); lv.spikes(4)
    lv.run(5); lv.soldier(band=5, speed=2.2)
    lv.run(5); lv.soldier(speed=2.2)
    lv.run(5); lv.lava(3.0)
    lv.run(5); lv.gap(4.0)
    lv.run(5); lv.saw(bob=True)
    lv.run(5); lv.spikes(3)
    lv.run(5); lv.gap(4.0)
    lv.run(10)


# ---------------------------------------------------------------- the world's end and its bonus levels

# How far the hero's feet rise on a jump, and how long he is in the air.
JUMP_PEAK_TIME = JUMP_SPEED / (9.81 * HERO_GRAVITY)
HANG = 2.6  # height of the things hung up to be jumped at: out of reach of a hero who runs on


def world_end_sprites():
    sprite("key", {"shape": "polygon", "color": "#ffd24a", "pixelsPerUnit": 96,
                   "points": [[-0.36, 0.12], [-0.1, 0.12], [-0.1, 0.2], [0.06, 0.24], [0.2, 0.2], [0.26, 0.0], [0.2, -0.2],
                              [0.06, -0.24], [-0.1, -0.2], [-0.1, -0.12], [-0.2, -0.12], [-0.2, -0.24], [-0.28, -0.24],
                              [-0.28, -0.12], [-0.36, -0.12]]})
    sprite("gate_bar", {"shape": "roundrect", "size": [0.22, 3.4], "radius": 0.08, "color": "#8a4bd6", "pixelsPerUnit": 64})
    sprite("gate_lock", {"shape": "roundrect", "size": [0.7, 0.7], "radius": 0.14, "color": "#ffd24a", "pixelsPerUnit": 64})
    sprite("lever_box", {"shape": "roundrect", "size": [0.8, 0.6], "radius": 0.12, "color": "#2f8f6a", "pixelsPerUnit": 64})
    sprite("lever_lamp", {"shape": "circle", "size": [0.34, 0.34], "color": "#b9ffd9", "pixelsPerUnit": 64})
    sprite("slow_band", {"shape": "gradient", "size": [1, 1], "colors": ["#8fd7ff", "#2d6fb0"], "pixelsPerUnit": 16})
    sprite("clock_face", {"shape": "circle", "size": [0.9, 0.9], "color": "#e9f6ff", "pixelsPerUnit": 96})
    sprite("clock_hand", {"shape": "rect", "size": [0.07, 0.34], "color": "#1f3f66", "pixelsPerUnit": 96, "pivot": [0.5, 0]})
    sprite("home_gate", {"shape": "polygon", "color": "#c9793f", "pixelsPerUnit": 64,
                         "points": [[-1.6, 0], [-1.6, 3.2], [0, 4.4], [1.6, 3.2], [1.6, 0], [0.7, 0], [0.7, 1.9], [0, 2.4],
                                    [-0.7, 1.9], [-0.7, 0]]})
    sprite("home_roof", {"shape": "polygon", "color": "#7b2f22", "pixelsPerUnit": 64,
                         "points": [[-2.0, 3.1], [0, 4.9], [2.0, 3.1], [1.6, 3.1], [0, 4.4], [-1.6, 3.1]]})


class WorldEndLevel(Level):
    """The main world's levels past the ninth: the keys and gates, the
    switched bridges and the slow-motion zones that only they have."""

    def slow_zone(self, seconds=3):
        """A Slowmotion zone: for `seconds` of game time everything runs at 0.3,
        and what comes inside it stands closer than anywhere else."""
        name = self.uid("SlowZone")
        length = RUN_SPEED * seconds
        kids = [spr("Band", (length / 2.0, 2.6), "slow_band", "Background", 11, color=[1, 1, 1, 0.22], scale=(length, 5.6)),
                spr("Clock", (0, 3.7), "clock_face", "Default", 6),
                spr("Hand", (0, 3.7), "clock_hand", "Default", 7),
                obj("Sound", None, [comp("AudioSource", clip="flue", playOnAwake=False, volume=0.7)])]
        self.objects.append(obj(name, (self.x, 0), [
            comp("BoxCollider2D", isTrigger=True, size=[0.6, 6.0], offset=[0, 3.0]),
            comp("Slowmotion", smotionsound="%s/Sound" % name)], kids, layer="Pickup"))
        self.spans.append([self.x - 1, self.x + 1])
        self.x += 1.0

    def hung(self, name, x, components, kids):
        """Something hung at HANG over the run, taken by a jump from below."""
        self.objects.append(obj(name, (x, HANG), [comp("BoxCollider2D", isTrigger=True, size=[0.7, 0.7])] + components, kids,
                                layer="Pickup"))
        lead = round(RUN_SPEED * JUMP_PEAK_TIME, 2)
        self.plan.append({"x": round(x - lead, 2), "do": "grab", "target": name, "why": name.rstrip("0123456789").lower()})
        self.spans.append([x - lead - 1, x + 1])

    def key_gate(self, ahead=9.0, back=40.0):
        """A key hung over the run and, `ahead` further on, a locked gate that
        the key opens. Running into a locked gate sends Raje back to a
        checkpoint, to try for the key again."""
        cp = self.checkpoint(back)
        key, gate = self.uid("Key"), self.uid("Gate")
        self.hung(key, self.x, [comp("KeyPickup", objectToDisable=gate, source="PickupSound")], [
            spr("Glow", (0, 0), "soft_dot", "Default", 3, color=[1, 0.85, 0.3, 0.5], scale=(1.4, 1.4)),
            spr("Key", (0, 0), "key", "Default", 4)])
        gx = self.x + ahead
        bars = [spr("Bar%d" % i, (-0.45 + 0.3 * i, 1.7), "gate_bar", "Foreground", 2) for i in range(4)]
        self.objects.append(obj(gate, (gx, 0), [
            comp("BoxCollider2D", isTrigger=True, size=[0.8, 3.4], offset=[0, 1.7]),
            comp("Hazard", start=cp, Explode="Poof")], bars + [spr("Lock", (0, 1.7), "gate_lock", "Foreground", 3)],
            layer="Hazard"))
        self.spans.append([gx - 1, gx + 1])
        self.x = gx + 1.0

    def switch_bridge(self, ahead=8.0, width=7.0, back=40.0):
        """A switch hung over the run that puts a bridge over the lava ahead:
        too wide to jump, so a missed switch is a fall back to the checkpoint."""
        cp = self.checkpoint(back)
        switch, bridge = self.uid("Switch"), self.uid("Bridge")
        self.hung(switch, self.x, [comp("ObjectHitActivate", bling="PickupSound", ObjectPanel1=bridge)], [
            spr("Box", (0, 0), "lever_box", "Default", 4), spr("Lamp", (0, 0.02), "lever_lamp", "Default", 5)])
        self.x += ahead
        self.close_ground(self.x)
        start = self.x
        self.x += width
        self.ground.append([self.x, None])
        mid = start + width / 2.0
        self.objects.append(obj(bridge, (mid, 0), [comp("BoxCollider2D", size=[width + 0.6, 0.5], offset=[0, -0.25])], [
            spr("Plank", (0, -0.25), "plank", "Ground", 4, scale=((width + 0.6) / 3.0, 1)),
            spr("Top", (0, -0.07), "plank_top", "Ground", 5, scale=((width + 0.6) / 3.0, 1))], tag="Ground", layer="Ground"))
        pit = self.uid("LavaPit")
        kids = [spr("Lava", (0, -3.0), "lava", "Foreground", 0, scale=(width + 0.2, 6.0)),
                obj("Floor", (0, -2.4), [comp("BoxCollider2D", size=[width + 0.4, 0.8])], tag="Ground", layer="Ground")]
        self.objects.append(obj(pit, (mid, 0), [
            comp("BoxCollider2D", isTrigger=True, size=[width, 1.4], offset=[0, -0.9]),
            comp("Hazard", start=cp, Explode="Poof")], kids, layer="Hazard"))
        self.spans.append([start, self.x])

    def checkpoint(self, back):
        self.pits += 1
        cp = self.uid("Checkpoint")
        flag = obj(cp, (self.x - back, 0), None, [
            spr("Pole", (0, 0), "pole", "Default", 0, scale=(1, 0.8)),
            spr("Flag", (0.07, 2.5), "flag_blue", "Default", 1)])
        self.objects.append(flag)
        self.checkpoints.append((flag, self.x - back))
        return cp

    def goal_placement(self):
        """The world's last level: a little before the flag stands the way
        home, which opens the world's end page instead of the win page."""
        goal = Level.goal_placement(self)
        home = obj("GoHome", (self.goal_x - 2.0, 0), [
            comp("BoxCollider2D", isTrigger=True, size=[1.0, 6.0], offset=[0, 3.0]),
            comp("goHome", gohome="GoHome/Arrived", MoveS="Canvas/Hud")], [
            spr("Gate", (-1.0, 0), "home_gate", "Background", 8),
            spr("Roof", (-1.0, 0), "home_roof", "Background", 9),
            obj("Arrived", (-1.0, 5.6), None, [spr("Star", (0, 0), "goal_star", "Default", 6, scale=(2, 2))])], layer="Goal")
        return [goal, home]

    def scene(self):
        out = []
        for o in Level.scene(self):
            out += o if isinstance(o, list) else [o]
        return out


class BonusLevel(WorldEndLevel):
    """The bonus levels the map's direct buttons open: the kids' goal and the
    kids' camera, which holds Raje lower in the view."""

    def camera_placement(self):
        c = Level.camera_placement(self)
        c["template"] = "KidsCamera"
        return c

    def goal_placement(self):
        g = Level.goal_placement(self)
        g["template"] = "KidGoal"
        g["fields"] = {"GoalKid": g["fields"]["Goal"]}
        return g

    def scene(self):
        objs = Level.scene(self)
        canvas = next(o for o in objs if o.get("name") == "Canvas")
        # The last bonus level has no next one: its page leads home.
        canvas["template"] = "KidsCanvas" if self.next_level else "KidsLastCanvas"
        canvas["fields"]["Hud/LevelTag/LevelName:Text"] = {"text": "Bonus 1-%d" % self.number}
        return objs


def kid_page(win, last):
    """The win page of the kid levels: its buttons call the kids' goal."""
    page_ = json.loads(json.dumps(win))

    def visit(o):
        for c in o.get("components", []):
            if c["type"] == "Button":
                for call in c.get("onClick", []):
                    if call.get("component") == "Goal":
                        call["component"] = "GoalKid"
                        if last and call["call"] == "SelectNlevel":
                            call["call"] = "HomeGame"
        if last and o.get("name") == "Next":
            for k in o.get("children", []):
                if k.get("name") == "Label":
                    k["components"][1]["text"] = "Main menu"
        for k in o.get("children", []):
            visit(k)
    visit(page_)
    return page_


def bonus_templates():
    lv = BonusLevel("Template", 11, "", 0)
    cam = lv.camera()
    for c in cam["components"]:
        if c["type"] == "CameraController":
            c["type"] = "CameraControllerkids"
    put_json("content/templates/KidsCamera.json", cam, compact=True)
    win = json.loads(files["content/templates/WinPage.json"].decode("utf-8"))
    for last, page_name, canvas_name in ((False, "KidWinPage", "KidsCanvas"), (True, "KidLastWinPage", "KidsLastCanvas")):
        put_json("content/templates/%s.json" % page_name, kid_page(win, last), compact=True)
        canvas = lv.canvas()
        canvas["children"] = [{"template": page_name} if k.get("template") == "WinPage" else k for k in canvas["children"]]
        put_json("content/templates/%s.json" % canvas_name, canvas, compact=True)
    goal = lv.goal()
    for c in goal["components"]:
        if c["type"] == "Goal":
            c["type"] = "GoalKid"
    put_json("content/templates/KidGoal.json", goal, compact=True)


def make_level_of(kind, name, number, next_level, layout, seed, palette, seconds=CLEAN_RUN_SECONDS):
    """make_level for a level built on `kind` (Level or a kind of its own),
    with the clean run's length given."""
    def build(stretch):
        lv = kind(name, number, next_level, seed, palette)
        lv.runs_total = 0.0

        def run(length):
            lv.runs_total += length
            Level.run(lv, length * stretch)
        lv.run = run
        layout(lv)
        lv.finish()
        return lv
    probe = build(1.0)
    fixed = probe.goal_x - probe.runs_total
    return build((RUN_SPEED * seconds - fixed) / probe.runs_total)


def layout_10(lv):
    """The hardest of the world: keys that open gates, switches that lay
    bridges over lava, and a slow-motion stretch where the obstacles stand
    closest, among everything the world has taught."""
    lv.run(14); lv.gap(3.0)
    lv.run(6); lv.key_gate()
    lv.run(5); lv.spikes(4)
    lv.run(5); lv.saw(bob=True)
    lv.run(4); lv.saw()
    lv.run(5); lv.soldier(speed=2.0)
    lv.run(5); lv.switch_bridge()
    lv.run(5); lv.gap(4.0)
    lv.run(5); lv.lift(low=-1.3, high=1.3, speed=2.4)
    lv.run(5); lv.slow_zone()
    lv.run(2); lv.saw(bob=True)
    lv.run(2.5); lv.spikes(3)
    lv.run(2.5); lv.saw()
    lv.run(2.5); lv.gap(3.0)
    lv.run(6); lv.soldier(band=5, speed=2.2)
    lv.run(5); lv.key_gate(ahead=7.0)
    lv.run(5); lv.lava(3.5)
    lv.run(5); lv.soldier(speed=2.2)
    lv.run(5); lv.switch_bridge(width=6.0)
    lv.run(5); lv.spikes(4)
    lv.run(5); lv.gap(4.0)
    lv.run(10)


def layout_11(lv):
    """Bonus: a crystal road of low jumps, with one slow-motion stretch."""
    lv.run(14); lv.gap(2.5)
    lv.run(9); lv.spikes(2)
    lv.run(9); lv.slow_zone()
    lv.run(3); lv.spikes(3)
    lv.run(3); lv.gap(3.0)
    lv.run(9); lv.saw()
    lv.run(9); lv.lava(3.0)
    lv.run(9); lv.key_gate()
    lv.run(9); lv.spikes(2)
    lv.run(10)


def layout_12(lv):
    """Bonus: lifts and bobbing saws, with a switched bridge."""
    lv.run(14); lv.spikes(2)
    lv.run(8); lv.gap(3.0)
    lv.run(8); lv.lift(speed=2.0)
    lv.run(8); lv.saw(bob=True)
    lv.run(8); lv.switch_bridge(width=6.0)
    lv.run(8); lv.lift(low=-1.1, high=1.1, speed=2.2)
    lv.run(8); lv.saw()
    lv.run(8); lv.gap(3.0)
    lv.run(10)


def layout_13(lv):
    """Bonus: a soldier's road with keys, gates and a slow stretch."""
    lv.run(14); lv.gap(3.0)
    lv.run(8); lv.soldier(speed=1.8)
    lv.run(8); lv.key_gate(ahead=7.0)
    lv.run(8); lv.slow_zone()
    lv.run(3); lv.saw(bob=True)
    lv.run(3); lv.spikes(3)
    lv.run(8); lv.soldier(band=5, speed=2.0)
    lv.run(8); lv.lava(3.0)
    lv.run(8); lv.spikes(3)
    lv.run(10)


BONUS_RUN_SECONDS = 40.0

WORLD_END_LEVELS = [
    (WorldEndLevel, "Level1.10", 10, "", layout_10, 1010, "evening", CLEAN_RUN_SECONDS),
    (BonusLevel, "Level1.11", 11, "1.12", layout_11, 1111, "day", BONUS_RUN_SECONDS),
    (BonusLevel, "Level1.12", 12, "1.13", layout_12, 1212, "evening", BONUS_RUN_SECONDS),
    (BonusLevel, "Level1.13", 13, "", layout_13, 1313, "dusk", BONUS_RUN_SECONDS),
]


def world_end_levels():
    world_end_sprites()
    bonus_templates()
    for kind, name, number, nxt, layout, seed, palette, seconds in WORLD_END_LEVELS:
        lv = make_level_of(kind, name, number, nxt, layout, seed, palette, seconds)
        put_scene(name, lv.scene(), compact=True)
        put_json("tools/level_plans/%s.json" % name, lv.plan_doc())
    return [lv[1] for lv in WORLD_END_LEVELS]


def poof_template():
    put_json("content/templates/Poof.json", obj("Poof", None, [
        comp("ParticleSystem", duration=0.5, looping=False, playOnAwake=True, startLifetime=0.5, startLifetimeMax=0.8,
             startSpeed=3.0, startSpeedMax=6.0, startSize=0.3, startSizeMax=0.55, endSizeFactor=0.1,
             startColor="#ffd257", endColor=[0.9, 0.2, 0.1, 0], gravityModifier=0.6, burstCount=36, rateOverTime=0,
             spreadAngle=180, shapeRadius=0.3, sortingLayerName="Foreground", sortingOrder=5),
        comp("DestroyParticle")]))


# ---------------------------------------------------------------- main

def build_all():
    make_sprites()
    poof_template()
    level_templates()
    levels = [("Level1.1", 1, "1.2", layout_1, 101, "day"), ("Level1.2", 2, "1.3", layout_2, 202, "evening"),
              ("Level1.3", 3, "1.4", layout_3, 303, "dusk"),
              ("Level1.4", 4, "1.5", layout_4, 404, "day"), ("Level1.5", 5, "1.6", layout_5, 505, "evening"),
              ("Level1.6", 6, "1.7", layout_6, 606, "dusk"), ("Level1.7", 7, "1.8", layout_7, 707, "day"),
              ("Level1.8", 8, "1.9", layout_8, 808, "evening"), ("Level1.9", 9, "1.10", layout_9, 909, "dusk")]
    for name, number, nxt, layout, seed, palette in levels:
        lv = make_level(name, number, nxt, layout, seed, palette)
        put_scene(name, lv.scene(), compact=True)
        put_json("tools/level_plans/%s.json" % name, lv.plan_doc())
    world_end = world_end_levels()
    build_path = os.path.join(CONTENT, "build.json")
    scenes = ["Boot", "Level1.1", "Level1.2", "Level1.3", "MainMenu", "World"]
    try:
        with open(build_path) as f:
            old = json.load(f).get("scenes", [])
    except (OSError, ValueError):
        old = []
    scenes += [s for s in old if s not in scenes]
    # Levels built after the first list was fixed go at its end.
    scenes += [lv[0] for lv in levels if lv[0] not in scenes]
    scenes += [s for s in world_end + ["World1"] if s not in scenes]
    put_json("content/build.json", {"scenes": scenes}, compact=False)


MANIFEST = "tools/level_plans/generated.txt"


def png_pixels(data):
    """The header and the raw rows of a PNG we wrote, so that pictures are
    compared by what they show rather than by how zlib packed them."""
    pos, header, rows = 8, b"", b""
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            rows += body
        pos += 12 + n
    return header, zlib.decompress(rows)


def same_file(rel, old, new):
    if old == new:
        return True
    if rel.endswith(".png"):
        try:
            return png_pixels(old) == png_pixels(new)
        except (zlib.error, struct.error):
            return False
    return False


def main():
    check = "--check" in sys.argv[1:]
    build_all()
    return genfiles.sync(ROOT, files, MANIFEST, check, same=same_file)


if __name__ == "__main__":
    sys.exit(main())
