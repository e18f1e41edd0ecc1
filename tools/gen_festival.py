#!/usr/bin/env python3
"""Writes the two festival scenes that the main menu's stories page opens,
"devi pooja" and "zorv jayanti": short night runs for the sword hero, lit by
oil lamps, lanterns and marigold garlands, built from the main world's
templates and obstacles (tools/gen_levels.py), each with a plan for the demo
bot (tools/levelbot).

    python3 tools/gen_festival.py            # write everything
    python3 tools/gen_festival.py --check    # fail if the files on disk differ

"devi pooja" ends at the goddess's shrine like any level's goal. "zorv
jayanti" ends on the festival square: a stop zone halts Raje's run in front of
the stage, and he jumps to ring the festival bell that hangs above it, which is
the goal. Both are played for the festival alone: a win unlocks nothing, and
the win page leads back to the menu.

Standard library only.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402
import gen_levels as G  # noqa: E402
from gen_levels import comp, obj, place, spr  # noqa: E402

ROOT = G.ROOT
MANIFEST = "tools/festival_generated.txt"
CLEAN_RUN_SECONDS = 36.0  # a festival run is about half a level

files = {}


def sprite(name, data):
    files["content/sprites/%s.json" % name] = (json.dumps(data, separators=(",", ":")) + "\n").encode("utf-8")
    return name


def make_sprites():
    sprite("fest_sky_night", {"shape": "gradient", "size": [1, 1], "colors": ["#0b0f2e", "#5a2d62"], "pixelsPerUnit": 64})
    sprite("fest_sky_saffron", {"shape": "gradient", "size": [1, 1], "colors": ["#4a1f4f", "#f08a3c"], "pixelsPerUnit": 64})
    # An earthen lamp: the bowl, and its flame.
    bowl = [[round(0.46 * math.cos(a), 4), round(0.22 * math.sin(a), 4)]
            for a in [math.pi + math.pi * i / 12 for i in range(13)]]
    sprite("fest_diya", {"shape": "polygon", "color": "#c8642e", "points": [[-0.52, 0.03], [0.52, 0.03]] + bowl[::-1],
                         "pixelsPerUnit": 128})
    flame = []
    for i in range(16):
        t = 2 * math.pi * i / 16
        flame.append([round(0.13 * math.sin(t), 4), round(0.16 + 0.2 * math.cos(t) + 0.12 * (1 - abs(math.cos(t / 2))), 4)])
    sprite("fest_flame", {"shape": "polygon", "color": "#ffd24a", "points": flame, "pixelsPerUnit": 128})
    sprite("fest_lantern", {"shape": "polygon", "color": "#ff5a8a", "pixelsPerUnit": 96,
                            "points": [[0, 0.45], [0.34, 0], [0, -0.45], [-0.34, 0]]})
    sprite("fest_lantern_tail", {"shape": "polygon", "color": "#ffd24a", "pixelsPerUnit": 96,
                                 "points": [[-0.12, 0], [0.12, 0], [0.05, -0.5], [-0.05, -0.5]]})
    sprite("fest_marigold", {"shape": "circle", "size": [0.26, 0.26], "color": "#ffffff", "pixelsPerUnit": 96})
    sprite("fest_flag", {"shape": "polygon", "color": "#ff7a1a", "pixelsPerUnit": 96,
                         "points": [[0, 0], [1.1, -0.3], [0.55, -0.55], [1.1, -0.8], [0, -1.1]]})
    # The shrine: a stepped base, a hall and a curved spire.
    spire = []
    for i in range(13):
        t = i / 12.0
        spire.append([round(-1.3 * (1 - t) ** 1.4, 4), round(3.2 * t, 4)])
    spire += [[-p[0], p[1]] for p in reversed(spire[:-1])]
    sprite("fest_spire", {"shape": "polygon", "color": "#e9d2a8", "points": spire, "pixelsPerUnit": 64})
    sprite("fest_hall", {"shape": "rect", "size": [3.2, 2.2], "color": "#d8b888", "pixelsPerUnit": 64, "pivot": [0.5, 0]})
    sprite("fest_door", {"shape": "roundrect", "size": [1.0, 1.5], "radius": 0.45, "color": "#4a2418", "pixelsPerUnit": 64,
                         "pivot": [0.5, 0]})
    sprite("fest_step", {"shape": "rect", "size": [4.4, 0.35], "color": "#b89a70", "pixelsPerUnit": 64, "pivot": [0.5, 0]})
    # The stage of the square and its bell.
    sprite("fest_stage", {"shape": "roundrect", "size": [5.0, 0.9], "radius": 0.12, "color": "#7a3b1e", "pixelsPerUnit": 64})
    sprite("fest_beam", {"shape": "rect", "size": [3.0, 0.22], "color": "#5a2a14", "pixelsPerUnit": 64})
    sprite("fest_post", {"shape": "rect", "size": [0.24, 4.8], "color": "#5a2a14", "pixelsPerUnit": 64, "pivot": [0.5, 0]})
    bell = [[-0.12, 0.5], [0.12, 0.5]]
    for i in range(9):
        t = i / 8.0
        bell.append([round(0.12 + 0.36 * t ** 1.5, 4), round(0.5 - 0.9 * t, 4)])
    bell += [[-p[0], p[1]] for p in reversed(bell[2:])]
    sprite("fest_bell", {"shape": "polygon", "color": "#ffc83d", "points": bell, "pixelsPerUnit": 96})


FESTIVAL_PALETTES = {
    "night": {"sky": "fest_sky_night", "backdrop": "#1a1538", "sun": [1, 0.95, 0.82, 1], "far": [0.3, 0.28, 0.5, 1],
              "hills": [0.26, 0.3, 0.4, 1], "world": [0.5, 0.47, 0.62, 1]},
    "saffron": {"sky": "fest_sky_saffron", "backdrop": "#8a4a50", "sun": [1, 0.7, 0.4, 1], "far": [0.82, 0.5, 0.5, 1],
                "hills": [0.64, 0.5, 0.42, 1], "world": [0.84, 0.68, 0.58, 1]},
}

MARIGOLD = ([1, 0.6, 0.1, 1], [1, 0.82, 0.18, 1])


def lamp(name, pos, layer="Background", order=8):
    """An oil lamp on the ground with its warm glow."""
    return obj(name, pos, None, [
        spr("Glow", (0, 0.45), "soft_dot", layer, order, color=[1, 0.75, 0.3, 0.2], scale=(0.9, 0.9)),
        spr("Bowl", (0, 0.16), "fest_diya", layer, order + 1),
        spr("Flame", (0, 0.16), "fest_flame", layer, order + 2)])


def garland(name, pos, width, sag=0.6, height=3.6):
    """Two poles with a string of marigolds hanging between them."""
    kids = [spr("PoleL", (-width / 2.0, 0), "pole", "Background", 6, scale=(0.8, height / 3.2), color=[0.55, 0.32, 0.18, 1]),
            spr("PoleR", (width / 2.0, 0), "pole", "Background", 6, scale=(0.8, height / 3.2), color=[0.55, 0.32, 0.18, 1])]
    n = int(width / 0.24)
    for i in range(n + 1):
        t = i / float(n)
        x = -width / 2.0 + width * t
        y = height - sag * 4 * t * (1 - t)
        kids.append(spr("Flower%d" % i, (x, y), "fest_marigold", "Background", 7, color=MARIGOLD[i % 2]))
    return obj(name, pos, None, kids)


def lantern(name, pos, color):
    """A paper lantern on a post, lit from inside."""
    return obj(name, pos, None, [
        spr("Post", (0, 0), "pole", "Background", 6, scale=(0.7, 1.05), color=[0.45, 0.3, 0.2, 1]),
        spr("Glow", (0.45, 2.75), "soft_dot", "Background", 7, color=color[:3] + [0.22], scale=(1.4, 1.4)),
        spr("Tail", (0.45, 2.45), "fest_lantern_tail", "Background", 8),
        spr("Lantern", (0.45, 2.8), "fest_lantern", "Background", 9, color=color)])


def flag(name, pos):
    return obj(name, pos, None, [
        spr("Pole", (0, 0), "pole", "Background", 6, scale=(0.8, 1.2), color=[0.85, 0.85, 0.8, 1]),
        spr("Flag", (0.07, 3.8), "fest_flag", "Background", 7)])


def embers(name, pos, width):
    """Sparks rising from the lamps of a shrine or a square."""
    return obj(name, pos, [comp("ParticleSystem", duration=2.0, looping=True, playOnAwake=True, startLifetime=1.6,
                                startLifetimeMax=2.6, startSpeed=0.4, startSpeedMax=1.2, startSize=0.06, startSizeMax=0.14,
                                endSizeFactor=0.2, startColor="#ffd26a", endColor=[1, 0.4, 0.1, 0], gravityModifier=-0.02,
                                rateOverTime=9, spreadAngle=25, shapeRadius=width / 2.0, maxParticles=60,
                                sortingLayerName="Background", sortingOrder=9)])


LANTERN_COLOURS = ([1, 0.35, 0.55, 1], [1, 0.78, 0.2, 1], [0.45, 0.8, 1, 1], [0.6, 1, 0.5, 1])


class Festival(G.Level):
    """A level of the main world's kind, dressed for a festival night."""

    def __init__(self, name, seed, palette, title, ending):
        super().__init__(name, 0, "", seed)
        self.palette = FESTIVAL_PALETTES[palette]
        self.title = title
        self.ending = ending

    def finish(self, after=10.0):
        if self.ending == "bell":
            after = 14.0
        super().finish(after)
        self.stop_x = self.goal_x - 2.0

    def decorations(self):
        """Lamps, lanterns, garlands and flags along the run, on open ground
        where they keep clear of what the player has to watch."""
        out = []
        x = 3.0
        n = 0
        while x < self.goal_x - 5:
            if self.on_ground(x, 1.0) and all(x < a - 1.0 or x > b + 1.0 for a, b in self.spans):
                n += 1
                kind = n % 4
                if kind == 1:
                    out.append(lamp("Lamp%d" % n, (x, 0)))
                    out.append(lamp("Lamp%db" % n, (x + 0.9, 0)))
                elif kind == 2:
                    out.append(lantern("Lantern%d" % n, (x, 0), LANTERN_COLOURS[(n // 4) % len(LANTERN_COLOURS)]))
                elif kind == 3 and self.on_ground(x + 3.6, 0.6):
                    out.append(garland("Garland%d" % n, (x + 1.8, 0), 3.6))
                    x += 3.6
                else:
                    out.append(flag("Flag%d" % n, (x, 0)) if self.ending == "bell" else lamp("Lamp%d" % n, (x, 0)))
                x += 4.0
            else:
                x += 0.5
        return out

    def shrine(self):
        """The goddess's shrine behind the goal, ringed with lamps."""
        gx = self.goal_x + 3.5
        kids = [spr("Step", (0, 0), "fest_step", "Background", 6), spr("Hall", (0, 0.35), "fest_hall", "Background", 7),
                spr("Door", (0, 0.35), "fest_door", "Background", 8),
                spr("Spire", (0, 2.55), "fest_spire", "Background", 7),
                spr("Halo", (0, 4.4), "soft_dot", "Background", 5, color=[1, 0.75, 0.3, 0.14], scale=(4.5, 4.5))]
        for i in range(7):
            kids.append(lamp("Lamp%d" % i, (-2.1 + 0.7 * i, 0.35), order=9))
        return [obj("Shrine", (gx, 0), None, kids), embers("Embers", (gx, 0.6), 4.0),
                garland("Toran", (gx, 0), 4.8, sag=0.5, height=4.0)]

    def square(self):
        """The festival square: the stage, its bell hanging from a beam over
        the spot where the run is stopped, and flags and lanterns round it."""
        sx = self.stop_x
        out = [obj("Stage", (sx + 4.0, 0), None, [
            spr("Deck", (0, 0.45), "fest_stage", "Background", 7),
            lamp("LampL", (-2.0, 0.9), order=8), lamp("LampR", (2.0, 0.9), order=8),
            flag("FlagL", (-2.4, 0.9)), flag("FlagR", (2.4, 0.9)),
            garland("Garland", (0, 0.9), 4.8, sag=0.5, height=3.0)])]
        out.append(obj("BellFrame", (sx, 0), None, [
            spr("PostL", (-1.4, 0), "fest_post", "Background", 6), spr("PostR", (1.4, 0), "fest_post", "Background", 6),
            spr("Beam", (0, 4.8), "fest_beam", "Background", 7)]))
        out.append(embers("Embers", (sx + 4.0, 1.0), 4.0))
        for i, dx in enumerate((-6.0, 7.5)):
            out.append(lantern("SquareLantern%d" % (i + 1), (sx + dx, 0), LANTERN_COLOURS[i]))
        return out

    def bell_goal(self):
        """The goal is the bell: hung above the stop, out of reach of a hero
        who only runs into it, in reach of one who jumps."""
        sx = self.stop_x
        return obj("Goal", (sx, 0), [
            comp("BoxCollider2D", isTrigger=True, size=[1.8, 1.0], offset=[0, 3.9]),
            comp("Goal", Levelup="/Canvas/WinPage", timerText="/Canvas/Hud/Timer/Text")], [
            spr("Rope", (0, 4.55), "chain", "Default", 0, scale=(1, 0.5)),
            spr("Glow", (0, 3.9), "soft_dot", "Default", 1, color=[1, 0.85, 0.3, 0.3], scale=(1.8, 1.8)),
            spr("Bell", (0, 3.9), "fest_bell", "Default", 2)], layer="Goal")

    def stop_zone(self):
        # The zone starts just ahead of the bell so that the stopped hero
        # stands right under it.
        return obj("StopZone", (self.stop_x + 0.35 + 2.0, 0), [
            comp("BoxCollider2D", isTrigger=True, size=[4.0, 3.0], offset=[0, 1.5]),
            comp("stopZorvat")], layer="Goal")

    def scene(self):
        objs = super().scene()
        out = []
        for o in objs:
            name = o.get("name")
            if name == "LevelSettings":
                # No level number: the festival's win leaves the world's progress alone.
                o = obj("LevelSettings", None, [comp("timescale1")])
            elif name == "Canvas":
                o["fields"] = {
                    "Hud/LevelTag/LevelName:Text": {"text": self.title, "fontSize": 15},
                    "WinPage/Panel/Title:Text": {"text": "Festival complete!"},
                    # The big button leads home, so the small one that did is put away
                    # and the retry takes the middle.
                    "WinPage/Panel/Next:Button": {"onClick": G.calls(("/Goal", "Goal", "HomeGame"))},
                    "WinPage/Panel/Next/Label:Text": {"text": "Main menu"},
                    "WinPage/Panel/Home:UiRect": {"sizeDelta": [0, 0]},
                    "WinPage/Panel/Home:Button": {"interactable": False},
                    "WinPage/Panel/Home:Image": {"color": [0, 0, 0, 0]},
                    "WinPage/Panel/Home/Label:Text": {"text": ""},
                    "WinPage/Panel/Retry:UiRect": {"anchoredPosition": [0, -190], "sizeDelta": [240, 66]},
                    "WinPage/Panel/Retry/Label:Text": {"text": "Play again"},
                    "HowToPage/Panel/Line4:Text": {"text": self.howto_line()}}
            elif name == "Goal" and self.ending == "bell":
                out.append(self.stop_zone())
                o = self.bell_goal()
            out.append(o)
        at = next(i for i, o in enumerate(out) if o.get("name") == "KillPlane")
        out[at:at] = self.decorations() + (self.square() if self.ending == "bell" else self.shrine())
        return out

    def howto_line(self):
        if self.ending == "bell":
            return "On the square Raje stops: JUMP to ring the festival bell."
        return "Reach the shrine of the goddess to light her lamp."

    def plan_doc(self):
        doc = super().plan_doc()
        if self.ending == "bell":
            # Pressed just before the stop, so that the jump carries him up
            # under the bell whichever frame the stop lands on.
            doc["actions"].append({"x": round(self.stop_x - 0.25, 2), "do": "jump", "why": "bell"})
        return doc


def make_festival(name, seed, palette, title, ending, layout):
    """Built once to learn what the obstacles take, then again with the runs
    stretched so that a clean run reaches the end in CLEAN_RUN_SECONDS."""
    def build(stretch):
        lv = Festival(name, seed, palette, title, ending)
        lv.runs_total = 0.0

        def run(length):
            lv.runs_total += length
            G.Level.run(lv, length * stretch)
        lv.run = run
        layout(lv)
        lv.finish()
        return lv
    probe = build(1.0)
    fixed = probe.goal_x - probe.runs_total
    return build((G.RUN_SPEED * CLEAN_RUN_SECONDS - fixed) / probe.runs_total)


def layout_devi(lv):
    lv.run(14); lv.gap(2.5)
    lv.run(9); lv.spikes(2)
    lv.run(9); lv.saw()
    lv.run(9); lv.lava(3.0, back=30.0)
    lv.run(9); lv.soldier()
    lv.run(9); lv.gap(3.0)
    lv.run(9); lv.spikes(3)
    lv.run(10)


def layout_zorv(lv):
    lv.run(14); lv.gap(3.0)
    lv.run(9); lv.saw(bob=True)
    lv.run(9); lv.spikes(3)
    lv.run(9); lv.lift()
    lv.run(9); lv.soldier(speed=1.8)
    lv.run(9); lv.gap(2.5)
    lv.run(9); lv.spikes(2)
    lv.run(10)


SCENES = [("devi pooja", 1701, "night", "Devi Pooja", "shrine", layout_devi),
          ("zorv jayanti", 1702, "saffron", "Zorv Jayanti", "bell", layout_zorv)]


def build_all():
    make_sprites()
    for name, seed, palette, title, ending, layout in SCENES:
        lv = make_festival(name, seed, palette, title, ending, layout)
        G.files.clear()
        G.put_scene(name, lv.scene(), compact=True)
        files.update(G.files)
        files["tools/level_plans/%s.json" % name] = (json.dumps(lv.plan_doc(), indent=1) + "\n").encode("utf-8")
    genfiles.add_to_build(ROOT, files, [s[0] for s in SCENES])


def main():
    return genfiles.run(ROOT, build_all, files, MANIFEST, unlisted=(genfiles.BUILD_LIST,))


if __name__ == "__main__":
    sys.exit(main())
