#!/usr/bin/env python3
"""Writes the front of the game: the first scene with the long-lived objects
and the studio splash, the title splash, the main menu with its pages, the
world map with its level pages and loading overlay, the end-screen templates
of the flat level series.

    python3 tools/gen_menus.py            # write everything
    python3 tools/gen_menus.py --check    # fail if the files on disk differ

Standard library only. The menus are laid out on a 1280 x 720 canvas; the
sprites they use that the levels do not are written here under "menu_".
"""

import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANIFEST = "tools/menus_generated.txt"

files = {}  # path relative to ROOT -> bytes


def put_json(rel, data):
    files[rel] = (json.dumps(data, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def put_scene(name, objects):
    # One root object per line keeps the diffs of a regenerated scene readable.
    lines = ['{"name": %s, "objects": [' % json.dumps(name)]
    for i, o in enumerate(objects):
        lines.append(" " + json.dumps(o, ensure_ascii=False) + ("," if i + 1 < len(objects) else ""))
    lines.append("]}")
    files["content/scenes/%s.json" % name] = ("\n".join(lines) + "\n").encode("utf-8")


def sprite(name, data):
    files["content/sprites/%s.json" % name] = (json.dumps(data, separators=(",", ":")) + "\n").encode("utf-8")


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


def spr(name, pos, sprite_name, layer, order=0, scale=None, color=None, **extra):
    c = comp("SpriteRenderer", sprite=sprite_name, sortingLayerName=layer, sortingOrder=order)
    if color:
        c["color"] = color
    o = obj(name, pos, [c], **extra)
    if scale:
        o["scale"] = [round(scale[0], 3), round(scale[1], 3), 1]
    return o


def rect(anchor=(0.5, 0.5), pivot=None, size=(100, 100), pos=(0, 0), anchor_max=None):
    return comp("UiRect", anchorMin=list(anchor), anchorMax=list(anchor_max or anchor),
                pivot=list(pivot if pivot else anchor), sizeDelta=list(size), anchoredPosition=list(pos))


def fill():
    return rect(anchor=(0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5), size=(0, 0))


def ui(name, r, *components, children=None, active=None):
    o = {"name": name, "components": [r] + list(components)}
    if children:
        o["children"] = children
    if active is not None:
        o["active"] = active
    return o


def text(name, r, s, size=24, color="#ffffff", align="middleCenter", bold=False):
    return ui(name, r, comp("Text", text=s, fontSize=size, color=color, alignment=align, bold=bold, raycastTarget=False))


def image(name, r, sprite_name=None, color=None, catch=False, children=None, active=None):
    c = comp("Image", raycastTarget=catch)
    if sprite_name:
        c["sprite"] = sprite_name
    if color is not None:
        c["color"] = color
    return ui(name, r, c, children=children, active=active)


def panel_sprite(w, h, radius=24):
    name = "menu_panel_%dx%d" % (w, h)
    sprite(name, {"shape": "roundrect", "size": [w / 100.0, h / 100.0], "radius": radius / 100.0, "color": "#ffffff",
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


def pill_button(name, pos, w, h, label, color, pressed, click, anchor=(0.5, 0.5), font=30, keys=None, active=None,
                interactable=True, children=None):
    sp = panel_sprite(w, h, radius=h // 2)
    b = comp("Button", normalColor=color, pressedColor=pressed, disabledColor=[0.4, 0.4, 0.4, 0.5], onClick=click)
    if not interactable:
        b["interactable"] = False
    kids = [text("Label", rect(size=(w - 16, h)), label, size=font, bold=True)] + (children or [])
    return ui(name, rect(anchor=anchor, size=(w, h), pos=pos), comp("Image", sprite=sp, color=color), b, *shortcut(keys),
              children=kids, active=active)


GREEN = [0.24, 0.68, 0.36, 1]
GREEN_DOWN = [0.16, 0.48, 0.25, 1]
ORANGE = [0.93, 0.55, 0.16, 1]
ORANGE_DOWN = [0.7, 0.4, 0.1, 1]
BLUE = [0.23, 0.53, 0.88, 1]
BLUE_DOWN = [0.15, 0.36, 0.62, 1]
GREY = [0.4, 0.45, 0.55, 1]
GREY_DOWN = [0.24, 0.27, 0.33, 1]
RED = [0.8, 0.26, 0.26, 1]
RED_DOWN = [0.56, 0.16, 0.16, 1]
DIM = [0.02, 0.04, 0.08, 0.66]
PANEL = [0.13, 0.19, 0.28, 0.98]
SOFT = [0.8, 0.86, 0.95, 1]
GOLD = "#ffc83d"


def page(name, w, h, title, title_color, children, active=False, components=None):
    sp = panel_sprite(w, h)
    kids = [text("Title", rect(anchor=(0.5, 1), size=(w - 40, 70), pos=(0, -24)), title, size=46, color=title_color, bold=True)]
    kids += children
    o = image(name, fill(), None, DIM, catch=True, active=active,
              children=[image("Panel", rect(size=(w, h)), sp, PANEL, catch=True, children=kids)])
    if components:
        o["components"] += components
    return o


def camera(extra=None, tag="MainCamera"):
    comps = [comp("Camera", orthographicSize=5, backgroundColor="#9fd0ee")] + (extra or [])
    return obj("Main Camera", (0, 0, -10), comps, [
        spr("Sky", (0, 0, 10), "sky", "Background", 0, scale=(60, 12)),
        spr("Halo", (5.6, 3.0, 10), "sun", "Background", 1, color=[1, 1, 1, 0.16], scale=(1.25, 1.25)),
        spr("Sun", (5.6, 3.0, 10), "sun", "Background", 1, scale=(0.8, 0.8)),
        obj("Far", (0, 0.6, 10), [comp("QuadRenderer", size=[48, 7.2], material="bg_far", sortingLayerName="Background",
                                       sortingOrder=2), comp("ParallaxScrollingScript", scrollSpeed=0.01)]),
        obj("Hills", (0, -2.2, 10), [comp("QuadRenderer", size=[48, 4.8], material="bg_hills", sortingLayerName="Background",
                                          sortingOrder=3)]),
        spr("HillsBase", (0, -4.6 - 3.0, 10), "block", "Background", 2, scale=(60, 6.2),
            color=[84 / 255.0, 150 / 255.0, 76 / 255.0, 1])], tag=tag)


def canvas(kids, name="Canvas"):
    return obj(name, None, [comp("Canvas"), comp("CanvasScaler", referenceResolution=[1280, 720], matchWidthOrHeight=0.5),
                            comp("AutoCanvasScalar")], kids)


# ---------------------------------------------------------------- end screens of the flat series

def flat_end_templates():
    """The win page, the lose page and the deadly obstacle of the flat series.
    The pages carry the buttons every level shares; a placement adds the
    buttons that name its own scenes (see flat_pages)."""
    win = page("FlatWinPage", 600, 470, "Level complete!", GOLD, [
        image("Star1", rect(size=(92, 92), pos=(-120, 92)), "ui_star_on"),
        image("Star2", rect(size=(112, 112), pos=(0, 104)), "ui_star_on"),
        image("Star3", rect(size=(92, 92), pos=(120, 92)), "ui_star_on"),
        text("Message", rect(size=(520, 40), pos=(0, 16)), "The next level is open.", size=26, color=SOFT),
        pill_button("Menu", (100, -170), 180, 66, "Map", BLUE, BLUE_DOWN,
                    calls(("FlatWinPage", "LevelDeciderScript", "WinScreenMainMenu", "World")), font=26, keys="back")],
        components=[comp("LevelDeciderScript")])
    put_json("content/templates/FlatWinPage.json", win)
    lose = page("FlatLosePage", 560, 400, "Game Over", "#ff6b6b", [
        text("Message", rect(size=(480, 60), pos=(0, 60)), "That one got you.", size=28, color=SOFT),
        pill_button("Menu", (0, -130), 320, 74, "Level map", BLUE, BLUE_DOWN,
                    calls(("FlatLosePage", "LevelDeciderScript", "LooseScreenMainMenu", "World")), keys="back")],
        components=[comp("LevelDeciderScript")])
    put_json("content/templates/FlatLosePage.json", lose)
    # Touching it ends the run; its page is the scene's lose page, given by the placement.
    put_json("content/templates/GameOverObstacle.json", obj("GameOverObstacle", None, [
        comp("BoxCollider2D", isTrigger=True, size=[1.2, 0.7], offset=[0, 0.35]),
        comp("hitOver")], [
        spr("Base", (0, 0.08), "spike_base", "Default", 0, scale=(1.3, 1)),
        spr("Spikes", (0, 0.1), "spikes", "Default", 1, scale=(1.3, 1.1), color=[1, 0.55, 0.5, 1])],
        layer="Hazard"))


def flat_pages(n, lose_page_path="Canvas/LosePage"):
    """The win and lose pages of flat level n, placed from the templates with
    the buttons that name its scenes, and the MenuManager that owns the lose page."""
    scene = "Level%dFinal" % n
    nxt = "Level%dFinal" % (n + 1) if n < 30 else "World"
    win = {"template": "FlatWinPage", "name": "WinPage", "children": [
        pill_button("Next", (0, -78), 340, 80, "Next level" if n < 30 else "Level map", GREEN, GREEN_DOWN,
                    calls(("Canvas/WinPage", "LevelDeciderScript", "WinScreenNextLevel", nxt)), font=32, keys="Submit"),
        pill_button("Retry", (-100, -170), 180, 66, "Retry", ORANGE, ORANGE_DOWN,
                    calls(("Canvas/WinPage", "LevelDeciderScript", "WinScreenRetry", scene)), font=26)]}
    lose = {"template": "FlatLosePage", "name": "LosePage", "children": [
        pill_button("Retry", (0, -40), 320, 74, "Try again", GREEN, GREEN_DOWN,
                    calls(("Canvas/LosePage", "LevelDeciderScript", "LooseScreenRetry", scene)), keys="Submit")]}
    owner = obj("MenuManager", None, [comp("MenuManager", gameOverScreen=lose_page_path)])
    return win, lose, owner


# ---------------------------------------------------------------- menus

def menu_canvas(title, subtitle, buttons):
    kids = [image("TitlePanel", rect(anchor=(0.5, 1), pivot=(0.5, 1), size=(640, 160), pos=(0, -36)), panel_sprite(640, 160),
                  [0.05, 0.09, 0.18, 0.62], children=[
        text("Title", rect(anchor=(0.5, 1), size=(600, 90), pos=(0, -16)), title, size=68, color="#ffffff", bold=True),
        text("Subtitle", rect(anchor=(0.5, 1), size=(600, 40), pos=(0, -104)), subtitle, size=26, color="#ffc83d")])]
    kids += buttons
    return obj("Canvas", None, [comp("Canvas"), comp("CanvasScaler", referenceResolution=[1280, 720], matchWidthOrHeight=0.5)],
               kids)


def load_call(scene):
    return calls(("Menu", "BootScene", "LoadScene", scene))


def menu_camera():
    return camera()


def menus():
    put_scene("Boot", [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("AdvoraExample", None, [comp("AdvoraExample")]),
        obj("GInterstitialAd", None, [comp("GInterstitialAd")]),
        obj("OvatoAds", None, [comp("OvatoAds")]),
        obj("LockLevel", None, [comp("LockLevel")]),
        obj("Boot", None, [comp("BootScene", scene="Level1.1")])])
    put_scene("MainMenu", [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("LockLevel", None, [comp("LockLevel")]),
        obj("Menu", None, [comp("BootScene")]),
        menu_camera(),
        obj("Raje", (-4.6, -3.3), [comp("SkeletonAnimation", skeleton="raje", animation="Raje Run", loop=True,
                                         sortingLayer="Character")], scale=[1.3, 1.3, 1]),
        obj("Soldier", (4.8, -3.3), [comp("SkeletonAnimation", skeleton="soldier", animation="Idle", loop=True,
                                           sortingLayer="Character")], scale=[-1.3, 1.3, 1]),
        menu_canvas("Raje Run", "A sword hero's dash through the hills", [
            pill_button("Play", (0, 30), 360, 90, "Play", GREEN, GREEN_DOWN, load_call("World"), font=40),
            pill_button("Continue", (0, -80), 360, 74, "Quick start: Level 1-1", BLUE, BLUE_DOWN, load_call("Level1.1"), font=26)])])
    buttons = []
    for i in range(3):
        buttons.append(pill_button("Level%d" % (i + 1), ((i - 1) * 260, 10), 220, 150, "1-%d" % (i + 1), ORANGE, ORANGE_DOWN,
                                   load_call("Level1.%d" % (i + 1)), font=48))
    buttons.append(pill_button("Back", (0, -160), 260, 70, "Main menu", GREY, GREY_DOWN, load_call("MainMenu"), font=28))
    put_scene("World", [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("Menu", None, [comp("BootScene")]),
        menu_camera(),
        menu_canvas("World 1", "Choose a level", buttons)])


# ---------------------------------------------------------------- main

def build_all():
    flat_end_templates()
    # The series' first level is the defender's now (tools/gen_fight.py).
    menus()


def main():
    check = "--check" in sys.argv[1:]
    build_all()
    # What an earlier run wrote and this one no longer does is removed.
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
