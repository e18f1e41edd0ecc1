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

import genfiles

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

# The scene-building helpers are the levels' own, so both write objects alike.
from gen_levels import comp, obj, on_screen_controls, page_sound, rect, sound_objects, spr  # noqa: E402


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
                interactable=True, children=None, label_color="#ffffff"):
    sp = panel_sprite(w, h, radius=h // 2)
    b = comp("Button", normalColor=color, pressedColor=pressed, disabledColor=[0.4, 0.4, 0.4, 0.5], onClick=click)
    if not interactable:
        b["interactable"] = False
    kids = [text("Label", rect(size=(w - 16, h)), label, size=font, bold=True, color=label_color)] + (children or [])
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
# The way back off a page (Back, Close): light with dark type, so it stands
# out from the dark panels as a button to press and never reads as greyed out.
BACK = [0.9, 0.93, 0.98, 1]
BACK_DOWN = [0.66, 0.72, 0.82, 1]
BACK_TEXT = "#13233b"
# The settings' round button: a colour of its own, not a grey that reads as switched off.
PURPLE = [0.49, 0.35, 0.8, 1]
PURPLE_DOWN = [0.33, 0.23, 0.56, 1]
# The map's page arrows: dark like the headings, over the sky.
ARROW = [0.05, 0.09, 0.18, 0.82]
ARROW_DOWN = [0.2, 0.3, 0.5, 0.92]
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


def canvas(kids, name="Canvas", panels=None):
    """`panels`: the page panels that grow to the width of a tall screen."""
    comps = [comp("Canvas"), comp("CanvasScaler", referenceResolution=[1280, 720], matchWidthOrHeight=0.5),
             comp("AutoCanvasScalar")]
    if panels:
        comps.append(comp("TallScreenPanels", panels=panels))
    return obj(name, None, comps, kids)


def page_panels(pages):
    return ["%s/%s/Panel" % ("Canvas", p["name"]) for p in pages]


# ---------------------------------------------------------------- end screens of the flat series

def flat_end_templates():
    """The win page, the lose page and the deadly obstacle of the flat series.
    The pages carry the buttons every level shares; a placement adds the
    buttons that name its own scenes (see flat_pages)."""
    win = page("FlatWinPage", 600, 470, "Level complete!", GOLD, [
        image("Star1", rect(size=(88, 88), pos=(-120, 70)), "ui_star_on"),
        image("Star2", rect(size=(104, 104), pos=(0, 80)), "ui_star_on"),
        image("Star3", rect(size=(88, 88), pos=(120, 70)), "ui_star_on"),
        text("Message", rect(size=(520, 40), pos=(0, 6)), "The next level is open.", size=26, color=SOFT),
        pill_button("Menu", (100, -170), 180, 66, "Map", BLUE, BLUE_DOWN,
                    calls(("FlatWinPage", "LevelDeciderScript", "WinScreenMainMenu", "World")), font=26, keys="back")],
        components=[comp("LevelDeciderScript")])
    put_json("content/templates/FlatWinPage.json", page_sound(win, open="win"))
    lose = page("FlatLosePage", 560, 400, "Game Over", "#ff6b6b", [
        text("Message", rect(size=(480, 60), pos=(0, 60)), "That one got you.", size=28, color=SOFT),
        pill_button("Menu", (0, -130), 320, 74, "Level map", BLUE, BLUE_DOWN,
                    calls(("FlatLosePage", "LevelDeciderScript", "LooseScreenMainMenu", "World")), keys="back")],
        components=[comp("LevelDeciderScript")])
    put_json("content/templates/FlatLosePage.json", page_sound(lose, open="lose"))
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
    win = {"template": "FlatWinPage", "name": "WinPage", "children": flat_milestone(n) + [
        pill_button("Next", (0, -78), 340, 80, "Next level" if n < 30 else "Level map", GREEN, GREEN_DOWN,
                    calls(("Canvas/WinPage", "LevelDeciderScript", "WinScreenNextLevel", nxt)), font=32, keys="Submit"),
        pill_button("Retry", (-100, -170), 180, 66, "Retry", ORANGE, ORANGE_DOWN,
                    calls(("Canvas/WinPage", "LevelDeciderScript", "WinScreenRetry", scene)), font=26)]}
    lose = {"template": "FlatLosePage", "name": "LosePage", "children": [
        pill_button("Retry", (0, -40), 320, 74, "Try again", GREEN, GREEN_DOWN,
                    calls(("Canvas/LosePage", "LevelDeciderScript", "LooseScreenRetry", scene)), keys="Submit")]}
    owner = obj("MenuManager", None, [comp("MenuManager", gameOverScreen=lose_page_path)])
    return win, lose, owner


# ---------------------------------------------------------------- rewards, pack seven and achievements

def coins_video_button(relay, y):
    """A rewarded video for 300 coins; `relay` is the object with the AdButtons."""
    return pill_button("CoinsVideo", (0, y), 340, 66, "Watch a video: +300", ORANGE, ORANGE_DOWN,
                       calls((relay, "AdButtons", "CoinsClick")), font=24)


# The kits' achievements, won on the win page of each kit's last level.
FLAT_MILESTONES = {4: "AchievementLevelDervo", 16: "AchievementLevelPelmar", 24: "AchievementLevelGhorpad"}


def flat_milestone(n):
    kind = FLAT_MILESTONES.get(n)
    return [obj("Milestone", None, [comp(kind)])] if kind else []


PACK_SEVEN_LEVELS = 9  # the main world's levels, opened one by one through the save record


def pack_seven_card(pos):
    """Pack seven's button: blocked behind its lock and price until bought."""
    path = "Canvas/LevelStage/Packs2/Pack7"
    kids = [text("Title", rect(size=(214, 70), pos=(0, 40)), "Pack 7", size=28, bold=True),
            text("Sub", rect(size=(214, 70), pos=(0, -40)), "Raje's World,\nlevel by level", size=19, color=[1, 1, 1, 0.85]),
            image("Lock", rect(size=(230, 250)), panel_sprite(230, 250, 36), [0.07, 0.09, 0.15, 1], catch=True, children=[
                text("Title", rect(size=(214, 50), pos=(0, 75)), "Pack 7", size=28, bold=True),
                image("Coin", rect(size=(44, 44), pos=(0, 20)), "ui_coin"),
                text("Price", rect(size=(214, 40), pos=(0, -30)), "3000 coins", size=22, color=GOLD, bold=True),
                text("Text", rect(size=(214, 40), pos=(0, -75)), "Locked", size=22, color=[1, 1, 1, 0.7], bold=True)]),
            pill_button("Buy", (0, -160), 230, 60, "Buy: 3000", GREEN, GREEN_DOWN,
                        calls((path, "LevelPack7Panel", "OnClickCoinsUnlock")), font=24)]
    b = button_at("Pack7", rect(size=(230, 250), pos=pos), ORANGE, ORANGE_DOWN,
                  calls(("Selectors/Pack7", "LevelSelector", "SwitchMenu")), kids, panel_sprite(230, 250, 36))
    b["components"].append(comp("LevelPack7Panel", button=path, lockImage=[path + "/Lock", path + "/Buy"], coinsToUnlock=3000))
    return b


def pack_seven_page():
    buttons = []
    for i in range(PACK_SEVEN_LEVELS):
        n = i + 1
        x = (i % 5 - 2) * 200
        y = 70 if i < 5 else -130
        path = "Canvas/Pack7Page/Level%d" % n
        kids = [text("Number", rect(size=(150, 80), pos=(0, 10)), str(n), size=52, bold=True),
                text("Name", rect(size=(150, 30), pos=(0, -45)), "Level 1-%d" % n, size=18, color=[1, 1, 1, 0.85]),
                # It takes the presses while it is shown, so a locked level cannot be opened.
                image("Lock", rect(size=(150, 150)), panel_sprite(150, 150, 30), [0.05, 0.07, 0.12, 1], catch=True,
                      children=[text("Text", rect(size=(150, 60), pos=(0, 10)), "Locked", size=24, bold=True,
                                     color=[1, 1, 1, 0.85])])]
        lock = comp("LevelPack7Lock", button=path, lockImg=path + "/Lock", levelNo=n)
        buttons.append(button_at("Level%d" % n, rect(size=(150, 150), pos=(x, y)), GREEN, GREEN_DOWN,
                                 calls(("LevelSelect", "LevelSelectScript", "Selectlevel", "1.%d" % n)), kids,
                                 panel_sprite(150, 150, 30), extra=[lock]))
    return ui("Pack7Page", fill(), tall_grid(3, (200, 200)), children=[heading("Pack 7")] + buttons, active=False)


def world_coins_popup():
    """The map's coins popup: the balance, a video for 300 more, and what the pack costs."""
    popup = page("CoinsPopup", 540, 440, "Not enough coins", GOLD, [
        text("Need", rect(size=(480, 40), pos=(0, 110)), "Pack 7 costs 3000 coins. You have:", size=24, color=SOFT),
        image("Coin", rect(size=(40, 40), pos=(-70, 55)), "ui_coin"),
        ui("Count", rect(anchor=(0.5, 0.5), pivot=(0, 0.5), size=(200, 60), pos=(-40, 55)),
           comp("Text", text="0", fontSize=44, color="#ffffff", alignment="middleLeft", bold=True, raycastTarget=False),
           comp("CoinController")),
        coins_video_button("Canvas/CoinsPopup", -40),
        pill_button("Close", (0, -140), 200, 60, "Close", BACK, BACK_DOWN, calls(("Canvas/CoinsPopup", "DisplayPopup", "HidePanel")),
                    font=24, keys="back", label_color=BACK_TEXT)], active=True)
    popup["components"] += [comp("AdButtons"), comp("DisplayPopup", popupPanel="Canvas/CoinsPopup",
                                                    coinsButton="Canvas/CoinsPopup/Panel/CoinsVideo")]
    return popup


def games_object():
    return obj("GamesService", None, [comp("QuorleDemo", panelleaderboard="Canvas/GamesPanel")])


def games_button():
    return pill_button("Games", (250, 40), 220, 60, "Achievements", ORANGE, ORANGE_DOWN,
                       calls(("GamesService", "QuorleDemo", "LogInButton")), anchor=(0.5, 0), font=24)


def games_panel():
    """Shown once the player is signed in to the games service."""
    call = lambda op: calls(("GamesService", "QuorleDemo", op))
    return page("GamesPanel", 520, 460, "Games service", GOLD, [
        pill_button("Achievements", (0, 90), 320, 66, "Achievements", GREEN, GREEN_DOWN, call("ShowAchievements"), font=26),
        pill_button("Leaderboard", (0, 10), 320, 66, "Leaderboard", BLUE, BLUE_DOWN, call("ShowLeaderBoard"), font=26),
        pill_button("SignOut", (0, -70), 320, 66, "Sign out", RED, RED_DOWN, call("LogOutButton"), font=26),
        pill_button("Close", (0, -160), 200, 60, "Close", BACK, BACK_DOWN, call("cloessLeaderBoard"), font=24, keys="back",
                    label_color=BACK_TEXT)],
        active=True)


# ---------------------------------------------------------------- menus

def tall_grid(columns, spacing, **fields):
    """On a tall screen the cards of the grid stand in `columns` columns, grown (spacing: centre to centre, as written)."""
    return comp("TallScreenGrid", columns=columns, spacing=list(spacing), **fields)


def button_at(name, r, color, pressed, click, children, sprite_name=None, keys=None, interactable=True, active=None,
              extra=None):
    b = comp("Button", normalColor=color, pressedColor=pressed, disabledColor=[0.42, 0.45, 0.52, 0.96], onClick=click)
    if not interactable:
        b["interactable"] = False
    c = comp("Image", sprite=sprite_name) if sprite_name else comp("Image")
    c["color"] = color
    return ui(name, r, c, b, *shortcut(keys), *(extra or []), children=children, active=active)


def round_icon(name, pos, size, label, color, pressed, click, anchor=(0.5, 0.5), glyph=None, icon=None, keys=None):
    kids = []
    if icon:
        kids.append(image("Icon", rect(size=(size * 0.46, size * 0.46), pos=(0, size * 0.08)), icon, [1, 1, 1, 0.95]))
    if glyph:
        # Raised a little over a name below it; alone (a page arrow) in the middle.
        kids.append(text("Glyph", rect(size=(size, size * 0.6), pos=(0, size * 0.08 if label else 0)), glyph,
                         size=int(size * 0.36), bold=True))
    if label:
        kids.append(image("LabelBack", rect(anchor=(0.5, 0), size=(size + 36, 28), pos=(0, -18)), panel_sprite(132, 28, 14),
                          [0.03, 0.06, 0.12, 0.72], children=[
            text("Label", rect(size=(size + 36, 28)), label, size=18, bold=True, color=[1, 1, 1, 0.95])]))
    return button_at(name, rect(anchor=anchor, size=(size, size), pos=pos), color, pressed, click, kids, "ui_circle", keys=keys)


def heading(label, y=-140, w=520):
    return image("Heading", rect(anchor=(0.5, 1), pivot=(0.5, 1), size=(w, 62), pos=(0, y)), panel_sprite(w, 62, 31),
                 [0.05, 0.09, 0.18, 0.72], children=[text("Text", rect(size=(w, 62)), label, size=36, bold=True)])


def back_button(click, pos=(0, -40), anchor=(0.5, 0), label="Back", keys=None):
    return pill_button("Back", pos, 220, 66, label, BACK, BACK_DOWN, click, anchor=anchor, font=26, keys=keys,
                       label_color=BACK_TEXT)


def menu_page(name, w, h, title, children, back_call, title_color="#ffffff", back_label="Back"):
    kids = list(children) + [back_button(back_call, pos=(0, 58), label=back_label, keys="back")]
    return page(name, w, h, title, title_color, kids)


def body(name, pos, w, h, s, size=24, color=None, align="middleCenter"):
    return text(name, rect(size=(w, h), pos=pos), s, size=size, color=color or SOFT, align=align)


def title_panel(subtitle):
    return image("TitlePanel", rect(anchor=(0.5, 1), pivot=(0.5, 1), size=(700, 170), pos=(0, -28)), panel_sprite(700, 170),
                 [0.05, 0.09, 0.18, 0.66], children=[
        text("Title", rect(anchor=(0.5, 1), size=(660, 100), pos=(0, -12)), "Raje Run", size=84, color="#ffffff", bold=True),
        text("Subtitle", rect(anchor=(0.5, 1), size=(660, 40), pos=(0, -112)), subtitle, size=26, color=GOLD)])


def sound_bank():
    """The menu's sound bank: its pages opening and closing."""
    return obj("Sounds", None, [comp("AudioSource", playOnAwake=False, volume=0.8),
                                comp("SoundBank", pageOpen="page_open", pageClose="page_close")])


def music_object():
    return obj("MusicBG", None, [comp("AudioSource", clip="music", loop=True, playOnAwake=False, volume=0.8, music=True, fade=0.6),
                                 comp("SceneMusic")])


def boot_scene():
    put_scene("Boot", [
        obj("SaveManager", None, [comp("SaveManager")]),
        obj("AdvoraExample", None, [comp("AdvoraExample")]),
        obj("GInterstitialAd", None, [comp("GInterstitialAd")]),
        obj("OvatoAds", None, [comp("OvatoAds")]),
        obj("AdManager", None, [comp("AdManager")]),
        obj("LockLevel", None, [comp("LockLevel")]),
        obj("FPSManager", None, [comp("FPSManager", target=60)]),
        obj("Settings", None, [comp("SettingsPage"), comp("timescale1")]),
        music_object(),
        obj("Splash", None, [comp("LogoShow0")]),
        obj("Main Camera", (0, 0, -10), [comp("Camera", orthographicSize=5, backgroundColor="#0d1422")], tag="MainCamera"),
        canvas([
            image("Glow", rect(size=(760, 760)), "ui_circle", [0.2, 0.32, 0.55, 0.25]),
            image("Mark", rect(size=(220, 220), pos=(0, 90)), "ui_circle", [0.95, 0.72, 0.15, 1], children=[
                text("Letter", rect(size=(220, 220)), "O", size=150, color="#0d1422", bold=True)]),
            text("Studio", rect(size=(900, 90), pos=(0, -80)), "Orlu Games", size=72, bold=True),
            text("Presents", rect(size=(900, 40), pos=(0, -140)), "presents", size=28, color=SOFT),
            text("Skip", rect(anchor=(0.5, 0), size=(900, 36), pos=(0, 40)), "Press any key or tap to skip", size=20,
                 color=[1, 1, 1, 0.45])])])


def title_splash():
    put_scene("LogoShow", [music_object(),
        obj("Splash", None, [comp("LogoShow"), comp("timescale1")]),
        camera(),
        obj("Raje", (-0.2, -3.3), [comp("SkeletonAnimation", skeleton="raje", animation="Raje Run", loop=True,
                                         sortingLayer="Character")], scale=[1.6, 1.6, 1]),
        canvas([title_panel("A sword hero's dash through the hills"),
                text("Skip", rect(anchor=(0.5, 0), size=(900, 36), pos=(0, 36)), "Press any key or tap to start", size=22,
                     color=[0.05, 0.09, 0.18, 0.8], bold=True)])])


def setting_row(name, y, label, control):
    return ui(name, rect(size=(560, 64), pos=(0, y)), children=[
        text("Label", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(260, 64), pos=(20, 0)), label, size=28, align="middleLeft",
             bold=True)] + control)


def switch(name, kind, on_name, off_name, extra_fields, press, first=False):
    c = comp(kind, **extra_fields)
    c[on_name] = "Canvas/SettingsPage/Panel/%sRow/%s/On" % (name, name)
    c[off_name] = "Canvas/SettingsPage/Panel/%sRow/%s/Off" % (name, name)
    kids = [image("On", rect(size=(150, 56)), panel_sprite(150, 56, 28), GREEN, children=[
                text("Label", rect(size=(150, 56)), "ON", size=26, bold=True)]),
            image("Off", rect(size=(150, 56)), panel_sprite(150, 56, 28), RED, active=False, children=[
                text("Label", rect(size=(150, 56)), "OFF", size=26, bold=True)])]
    return ui(name, rect(anchor=(1, 0.5), pivot=(1, 0.5), size=(150, 56), pos=(-20, 0)),
              comp("Image", color=[1, 1, 1, 0]),
              comp("Button", normalColor=[1, 1, 1, 0], pressedColor=[1, 1, 1, 0.2],
                   onClick=calls(("Canvas/SettingsPage/Panel/%sRow/%s" % (name, name), kind, press))),
              comp("AudioSource", clip="click", playOnAwake=False, volume=0.6), c,
              *([comp("FocusStart")] if first else []), children=kids)


def stepper(row, down, up, value_name):
    target = "MainMenu"
    return [pill_button("Down", (-200, 0), 64, 56, "-", BLUE, BLUE_DOWN, calls((target, "SettingsPage", down)), anchor=(1, 0.5), font=34),
            text(value_name, rect(anchor=(1, 0.5), size=(110, 56), pos=(-115, 0)), "80%", size=26, bold=True),
            pill_button("Up", (-52, 0), 64, 56, "+", BLUE, BLUE_DOWN, calls((target, "SettingsPage", up)), anchor=(1, 0.5), font=34)]


# What the controls page calls each named input of content/input.json.
CONTROL_TITLES = {"Jump": "Jump", "Fire1": "Fire", "Fire2": "Fire 2", "Submit": "Confirm", "Cancel": "Cancel",
                  "Attack": "Sword strike", "Shoot": "Shoot", "Block": "Block", "Duck": "Duck", "Pause": "Pause",
                  "Help": "How to play", "StrikeLeft": "Strike left", "StrikeRight": "Strike right",
                  "PowerStrike": "Power strike", "PadLeft": "Pad left", "PadRight": "Pad right", "PadJump": "Pad jump",
                  "PadAttack": "Pad strike", "WarriorLeft": "Warrior left", "WarriorRight": "Warrior right",
                  "WarriorJump": "Warrior jump", "WarriorStrike": "Warrior strike", "RunnerJump": "Runner jump", "SwitchBow": "Switch bow",
                  "Horizontal-": "Move left", "Horizontal+": "Move right",
                  "Vertical-": "Move down", "Vertical+": "Move up", "Gas+": "Gas", "Brake+": "Brake",
                  "BowAimX-": "Bow aim left", "BowAimX+": "Bow aim right", "BowAimY-": "Bow aim down",
                  "BowAimY+": "Bow aim up", "BowTurn-": "Bow lower", "BowTurn+": "Bow raise", "BowDraw+": "Bow draw"}


def input_controls():
    """The named controls of content/input.json in its order: each button,
    then each axis's two directions (one for an axis only triggers drive)."""
    with open(os.path.join(ROOT, "content", "input.json"), encoding="utf-8") as f:
        m = json.load(f)
    out = list(m.get("buttons", {}))
    triggers = ("LeftTrigger", "RightTrigger")
    for name, a in m.get("axes", {}).items():
        pad = a.get("pad", [])
        pad = [pad] if isinstance(pad, str) else pad
        one_sided = not a.get("negative") and not a.get("padNegative") and pad and all(p in triggers for p in pad)
        if not one_sided:
            out.append(name + "-")
        out.append(name + "+")
    return out


# Controls the keyboard (or the controller) works through another named input:
# the rider's steering keys are his pedals, the bow's turn keys raise and lower
# the aim the stick points.
STAND_INS = {"Gas+": "Horizontal+", "Brake+": "Horizontal-", "BowAimY-": "BowTurn-", "BowAimY+": "BowTurn+"}


def input_label(name, r, control, show, size=20, color="#ffffff", align="middleCenter", bold=False, shrink=False,
                **extra):
    """A text naming what works a control now, from the live input map."""
    text_fields = {"shrink": True} if shrink else {}
    return ui(name, r, comp("Text", text="", fontSize=size, color=color, alignment=align, bold=bold, raycastTarget=False,
                            wrap=False, **text_fields),
              comp("InputLabel", control=control, show=show, **extra))


def controls_page():
    controls = input_controls()
    per_column = (len(controls) + 1) // 2
    # Rows shrink as controls are added, so the buttons below stay on the page.
    row_h = min(38, 456 // per_column)
    top = 200
    rows = []
    for i, control in enumerate(controls):
        col, n = divmod(i, per_column)
        named = {"sticks": True, "shrink": True}
        if control in STAND_INS:
            named["standIn"] = STAND_INS[control]
        x = -305 if col == 0 else 305
        y = top - n * row_h
        rows.append(button_at("Row%d" % (i + 1), rect(size=(590, row_h - 4), pos=(x, y)), [0.2, 0.27, 0.38, 1],
                              [0.3, 0.4, 0.6, 1], calls(("Canvas/ControlsPage", "ControlsPage", "Remap", control)), [
            text("Name", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(200, row_h - 4), pos=(12, 0)),
                 CONTROL_TITLES.get(control, control), size=20, align="middleLeft", bold=True),
            input_label("Keys", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(190, row_h - 4), pos=(195, 0)), control, "keys",
                        color=GOLD, size=18, **named),
            input_label("Pad", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(200, row_h - 4), pos=(388, 0)), control, "pad",
                        color=SOFT, size=18, **named)], panel_sprite(590, row_h - 4, 10)))
    heads = []
    for col, x in ((0, -305), (1, 305)):
        heads += [text("KeysHead%d" % (col + 1), rect(size=(190, 30), pos=(x - 100, top + 36)), "Keyboard", size=20, color=GOLD,
                       bold=True),
                  text("PadHead%d" % (col + 1), rect(size=(200, 30), pos=(x + 193, top + 36)), "Controller", size=20,
                       color=SOFT, bold=True)]
    bottom = top - per_column * row_h
    kids = heads + rows + [
        text("Status", rect(size=(1160, 34), pos=(0, bottom - 6)), "", size=22, color=SOFT),
        pill_button("OnScreen", (-300, bottom - 62), 300, 56, "", BLUE, BLUE_DOWN,
                    calls(("MainMenu", "SettingsPage", "OnScreenButtons")), children=[
                        # Drawn smaller rather than over the button's ends when the words run long.
                        ui("Value", rect(size=(284, 56)), comp("Text", text="On-screen buttons: shown", fontSize=20,
                                                               color="#ffffff", alignment="middleCenter", bold=True,
                                                               raycastTarget=False, wrap=False, shrink=True))]),
        pill_button("Reset", (0, bottom - 62), 240, 56, "Reset to defaults", ORANGE, ORANGE_DOWN,
                    calls(("Canvas/ControlsPage", "ControlsPage", "ResetControls")), font=22),
        pill_button("Back", (300, bottom - 62), 240, 56, "Back", BACK, BACK_DOWN,
                    calls(("Canvas/ControlsPage", None, "SetActive", False)), font=24, keys="back",
                    label_color=BACK_TEXT)]
    return page("ControlsPage", 1240, 700, "Keys and gamepad", "#ffffff", kids,
                components=[comp("AudioSource", clip="click", playOnAwake=False),
                            comp("ControlsPage", status="Canvas/ControlsPage/Panel/Status")])


def main_menu():
    mm = "MainMenu"
    settings = page("SettingsPage", 640, 560, "Settings", "#ffffff", [
        setting_row("SoundRow", 150, "Sound effects", [switch("Sound", "SoundButton", "SoundOn", "SoundOff", {}, "SoundFunButton",
                                                                     first=True)]),
        setting_row("MusicRow", 80, "Music", [switch("Music", "Musicbutton", "MusicOn", "MusicOff", {"MusiceBG": "MusicBG"},
                                                     "MusicFunButton")]),
        setting_row("FullRow", 10, "Full screen", [pill_button("Toggle", (-20, 0), 150, 56, "", BLUE, BLUE_DOWN,
                                                               calls((mm, "SettingsPage", "FullScreen")), anchor=(1, 0.5),
                                                               children=[text("Value", rect(size=(150, 56)), "Off", size=26, bold=True)])]),
        setting_row("MusicVolumeRow", -60, "Music volume", stepper("MusicVolumeRow", "MusicVolumeDown", "MusicVolumeUp", "Value")),
        setting_row("EffectsVolumeRow", -130, "Effects volume", stepper("EffectsVolumeRow", "EffectsVolumeDown", "EffectsVolumeUp", "Value")),
        # Beside the title, clear of the rows and of the back button; the
        # focus still starts on the first setting.
        pill_button("Controls", (205, -30), 170, 50, "Controls", BLUE, BLUE_DOWN,
                    calls(("Canvas/ControlsPage", None, "SetActive", True)), anchor=(0.5, 1), font=22),
        back_button(calls((mm, "MainMenu", "settingBackGame")), pos=(0, 40), keys="back")], active=True)
    link = lambda name, pos, label, call, color=BLUE, down=BLUE_DOWN, w=250, h=60: pill_button(
        name, pos, w, h, label, color, down, calls((mm, "MainMenu", call)), font=22)
    credits = menu_page("CreditsPage", 720, 580, "Credits", [
        body("Text", (0, 110), 660, 150,
             "Raje Run is made by Orlu Games.\nDesign, code, pictures, sounds: the Raje Run team.\n"
             "Built on SDL2, Box2D, Bullet and SQLite.\nThank you for playing!", size=23),
        text("Follow", rect(size=(640, 34), pos=(0, 18)), "Follow us", size=24, color=GOLD, bold=True),
        # Two rows of links clear of the Back button under them.
        link("Facebook", (-140, -38), "Our page", "Fb", h=54), link("Twitter", (140, -38), "Short news", "TweterUse", h=54),
        link("Pictures", (-140, -100), "Pictures", "Googlepluse", h=54),
        link("MoreGames", (140, -100), "Our games", "MoreGamesFun", h=54)],
        calls((mm, "MainMenu", "CreditFunBack")))
    info = menu_page("InfoPage", 720, 560, "About the game", [
        body("Text", (0, 100), 640, 150,
             "Raje runs by himself: you time his jumps, strikes, blocks and ducks.\nWin a level to open the next; "
             "a fast run earns up to three stars.", size=24),
        # Three rows of links clear of the text above and the Back button below.
        link("GamePage", (-140, 12), "Game page", "FacebookUse", h=54),
        link("Wallpapers", (140, 12), "Wallpapers", "FBWallpaper", h=54),
        link("Valtry", (-140, -50), "Try Valtry", "Valtry", GREEN, GREEN_DOWN, h=54),
        link("Developer", (140, -50), "Developer", "MoreGames", h=54),
        link("Rate", (-140, -112), "Rate us", "RateUs", ORANGE, ORANGE_DOWN, h=54),
        link("Feedback", (140, -112), "Feedback mail", "EmailUs", ORANGE, ORANGE_DOWN, h=54)],
        calls((mm, "MainMenu", "InfoPageBack")))
    kids = menu_page("KidsPage", 640, 460, "For kids", [
        body("Text", (0, 60), 560, 110, "Draw and colour Raje and his friends.", size=26),
        link("Draw", (0, -40), "Start drawing", "KidsDraw", GREEN, GREEN_DOWN, w=320)],
        calls((mm, "MainMenu", "KidsFunBack")))
    mardani = menu_page("MardaniPage", 640, 480, "More stories", [
        body("Text", (0, 90), 560, 90, "Songs and tales from Raje's homeland.", size=26),
        link("Devi", (0, 0), "Devi pooja", "DeviAarti", GREEN, GREEN_DOWN, w=320),
        link("Zorv", (0, -74), "Zorv jayanti", "Zorvjayanti", GREEN, GREEN_DOWN, w=320)],
        calls((mm, "MainMenu", "MardaniFunBack")))
    other = menu_page("OtherGamePage", 640, 480, "Another game", [
        body("Text", (0, 90), 560, 100, "Friends of ours made a new game: give it a try!", size=26),
        link("GetIt", (0, 0), "Get it", "QXnewgame", GREEN, GREEN_DOWN, w=320),
        link("TheirGames", (0, -74), "More of their games", "pomdrefunFun", w=320)],
        calls((mm, "MainMenu", "QXnewgameFunBack")))
    exit_page = page("ExitPage", 560, 340, "Leave the game?", "#ffffff", [
        body("Text", (0, 40), 480, 60, "Your progress is kept.", size=26),
        pill_button("Yes", (-120, -80), 200, 70, "Yes", RED, RED_DOWN, calls((mm, "MainMenu", "ExitPageYes")), font=28),
        pill_button("No", (120, -80), 200, 70, "No", GREEN, GREEN_DOWN, calls((mm, "MainMenu", "ExitPageNo")), font=28,
                    keys="Submit+back")])
    chooser = page("CharacterPage", 680, 500, "Choose your hero", "#ffffff", [
        button_at("Raje", rect(size=(240, 200), pos=(-150, 30)), ORANGE, ORANGE_DOWN,
                  calls(("Canvas/CharacterPage", "PlayerSelection", "SelectPlayer", 1)), [
            text("Name", rect(size=(220, 60), pos=(0, 30)), "Raje", size=36, bold=True),
            text("About", rect(size=(220, 60), pos=(0, -40)), "The sword hero", size=22, color=[1, 1, 1, 0.9])],
                  panel_sprite(240, 200, 30)),
        button_at("Jenny", rect(size=(240, 200), pos=(150, 30)), BLUE, BLUE_DOWN,
                  calls(("Canvas/CharacterPage", "PlayerSelection", "SelectPlayer", 2)), [
            text("Name", rect(size=(220, 60), pos=(0, 30)), "Jenny", size=36, bold=True),
            text("About", rect(size=(220, 60), pos=(0, -40)), "The quick scout", size=22, color=[1, 1, 1, 0.9])],
                  panel_sprite(240, 200, 30)),
        pill_button("Continue", (0, -150), 300, 70, "Continue", GREEN, GREEN_DOWN,
                    calls(("Canvas/CharacterPage", "PlayerSelection", "continueGame")), font=28, interactable=False),
        # Back to the menu with the hero unchanged; without it the back key
        # asked to leave the game from here.
        pill_button("Back", (-250, -150), 140, 60, "Back", BACK, BACK_DOWN,
                    calls(("Canvas/CharacterPage", None, "SetActive", False), ("Canvas/TitlePanel", None, "SetActive", True)),
                    font=24, keys="back", label_color=BACK_TEXT)])
    chooser["components"].append(comp("PlayerSelection", continueButton="Canvas/CharacterPage/Panel/Continue",
                                      panel="Canvas/CharacterPage", propelman="Raje", jenny="Jenny", title="Canvas/TitlePanel"))
    popup = page("CoinsPopup", 520, 440, "Your coins", GOLD, [
        ui("Count", rect(size=(400, 60), pos=(0, 80)), comp("Text", text="0", fontSize=44, color="#ffffff",
                                                            alignment="middleCenter", bold=True, raycastTarget=False),
           comp("CoinController")),
        coins_video_button("Canvas/CoinsPopup", 0),
        pill_button("EarnCoins", (0, -80), 300, 66, "Play to earn more", GREEN, GREEN_DOWN, calls((mm, "MainMenu", "StartGame")),
                    font=24),
        pill_button("Close", (0, -160), 200, 60, "Close", BACK, BACK_DOWN, calls(("Canvas/CoinsPopup", "DisplayPopup", "HidePanel")),
                    font=24, keys="back", label_color=BACK_TEXT)], active=True)
    popup["components"].append(comp("AdButtons"))
    popup["components"].append(comp("DisplayPopup", popupPanel="Canvas/CoinsPopup",
                                    coinsButton="Canvas/CoinsPopup/Panel/EarnCoins"))
    left = [round_icon(n, (90, 250 - i * 130), 96, label, c, d, cl, anchor=(0, 0.5), glyph=g)
            for i, (n, label, g, c, d, cl) in enumerate([
                ("SettingsButton", "Settings", "\u2699", PURPLE, PURPLE_DOWN, calls((mm, "MainMenu", "settingGame"))),
                ("HeroButton", "Hero", "\u265e", ORANGE, ORANGE_DOWN, calls(("Canvas/CharacterPage", None, "SetActive", True),
                                                                       ("Canvas/TitlePanel", None, "SetActive", False))),
                ("CreditsButton", "Credits", "\u265b", BLUE, BLUE_DOWN, calls((mm, "MainMenu", "CreditFun"))),
                ("InfoButton", "About", "i", BLUE, BLUE_DOWN, calls((mm, "MainMenu", "InfoPageFun")))])]
    right = [round_icon(n, (-90, 250 - i * 130), 96, label, c, d, cl, anchor=(1, 0.5), glyph=g)
             for i, (n, label, g, c, d, cl) in enumerate([
                 ("KidsButton", "Kids", "\u270e", GREEN, GREEN_DOWN, calls((mm, "MainMenu", "KidsFun"))),
                 ("StoriesButton", "Stories", "\u266b", GREEN, GREEN_DOWN, calls((mm, "MainMenu", "MardaniFun"))),
                 ("OtherGameButton", "New game", "\u271a", ORANGE, ORANGE_DOWN, calls((mm, "MainMenu", "QXnewgameFun"))),
                 ("RateButton", "Rate", "\u2605", ORANGE, ORANGE_DOWN, calls((mm, "MainMenu", "RateUs")))])]
    bottom = [
        pill_button("Share", (-250, 40), 220, 60, "Share", BLUE, BLUE_DOWN, calls((mm, "MainMenu", "shareScreenshot")),
                    anchor=(0.5, 0), font=24),
        pill_button("Feedback", (0, 40), 220, 60, "Feedback", BLUE, BLUE_DOWN, calls((mm, "MainMenu", "EmailUs")),
                    anchor=(0.5, 0), font=24),
        games_button()]
    coins = button_at("Coins", rect(anchor=(0.5, 1), size=(170, 54), pos=(0, -230)), [0.03, 0.06, 0.12, 0.72],
                      [0.2, 0.3, 0.5, 0.9], calls(("Canvas/CoinsPopup", "DisplayPopup", "ShowPanel")), [
        image("Coin", rect(anchor=(0, 0.5), size=(30, 30), pos=(30, 0)), "ui_coin"),
        ui("Count", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(100, 54), pos=(56, 0)),
           comp("Text", text="0", fontSize=26, color="#ffffff", alignment="middleLeft", bold=True, raycastTarget=False),
           comp("CoinController"))], panel_sprite(170, 54, 27))
    play = pill_button("Play", (0, 20), 380, 100, "Play", GREEN, GREEN_DOWN, calls((mm, "MainMenu", "StartGame")), font=46,
                       keys="Submit")
    quick = pill_button("QuickStart", (0, -90), 380, 70, "Quick start: Level 1-1", BLUE, BLUE_DOWN,
                        calls(("QuickStart", "LoadingScreen", "loadLevel")), font=24)
    loading = loading_overlay("QuickLoading", with_pool=False)
    put_scene("MainMenu", [
        obj("SaveManager", None, [comp("SaveManager")]),
        sound_bank(),
        games_object(),
        obj("LockLevel", None, [comp("LockLevel")]),
        obj("PreforaScript", None, [comp("PreforaScript", levelSelectionScreen="Canvas", levelSelectionPanel="Canvas/Play")]),
        music_object(),
        obj("AudioManager", None, [comp("AudioSource", clip="sword", playOnAwake=False),
                                   comp("AudioManager", audioSource="AudioManager", audioClips=["sword"])]),
        obj("QuickStart", None, [comp("LoadingScreen", levelToLoad="Level1.1", ls="Canvas/QuickLoading",
                                      background="Canvas/QuickLoading/Backdrop", ptext="Canvas/QuickLoading/Backdrop/Percent",
                                      progressBar="Canvas/QuickLoading/Backdrop/Bar/Fill")]),
        camera(),
        obj("Raje", (-3.2, -3.3), [comp("SkeletonAnimation", skeleton="raje", animation="Raje Run", loop=True,
                                         sortingLayer="Character")], scale=[1.3, 1.3, 1]),
        obj("Jenny", (-5.0, -3.3), [comp("SkeletonAnimation", skeleton="raje", animation="Raje Run", loop=True,
                                          sortingLayer="Character")], scale=[1.05, 1.05, 1]),
        obj("Soldier", (4.6, -3.3), [comp("SkeletonAnimation", skeleton="soldier", animation="Idle", loop=True,
                                           sortingLayer="Character")], scale=[-1.3, 1.3, 1]),
        canvas([title_panel("A sword hero's dash through the hills"), coins, play, quick] + left + right + bottom +
               [page_sound(p, open="page_open", close="page_close")
                for p in (chooser, settings, controls_page(), credits, info, kids, mardani, other, popup, games_panel(),
                          exit_page)] + [loading],
               # The controls page lays itself out for a tall screen.
               panels=page_panels([chooser, settings, credits, info, kids, mardani, other, popup, exit_page]) +
               ["Canvas/GamesPanel/Panel"]),
        # After the pages, so that the switches on the settings page start (and
        # the music with them) before the menu hides its pages.
        obj(mm, None, [comp("AudioSource", clip="click", playOnAwake=False),
                       comp("MainMenu", settingpage="Canvas/SettingsPage", CreditPage="Canvas/CreditsPage",
                            InfoPage="Canvas/InfoPage", KidsPage="Canvas/KidsPage", MardaniPage="Canvas/MardaniPage",
                            QXnewgamePage="Canvas/OtherGamePage", ExitPage="Canvas/ExitPage"),
                       comp("SettingsPage", music="MusicBG",
                            fullScreenText="Canvas/SettingsPage/Panel/FullRow/Toggle/Value",
                            musicVolumeText="Canvas/SettingsPage/Panel/MusicVolumeRow/Value",
                            effectsVolumeText="Canvas/SettingsPage/Panel/EffectsVolumeRow/Value",
                            onScreenButtonsText="Canvas/ControlsPage/Panel/OnScreen/Value")])])


def loading_overlay(name, with_pool=True):
    pictures = []
    if with_pool:
        shots = [("Picture1", "bg_far", "Raje's hills at dawn", [1, 1, 1, 1]),
                 ("Picture2", "bg_hills", "The long road to the fort", [1, 0.9, 0.75, 1]),
                 ("Picture3", "bg_far", "Evening over the valley", [1, 0.7, 0.55, 1]),
                 ("Picture4", "bg_hills", "Night falls on the ridge", [0.55, 0.6, 0.9, 1])]
        for pname, sp, caption, tint in shots:
            pictures.append(image(pname, rect(anchor=(0.5, 0.5), size=(860, 350), pos=(-20, 105)), sp, tint, active=False,
                                  children=[image("Caption", rect(anchor=(0.5, 0), pivot=(0.5, 0), size=(860, 50)), None,
                                                  [0, 0, 0, 0.5], children=[
                                      text("Text", rect(size=(840, 50)), caption, size=24, bold=True)])]))
    kids = pictures + [
        text("LoadingText", rect(anchor=(0.5, 0.5), size=(600, 50), pos=(0, -125)), "Loading...", size=34, bold=True),
        text("Percent", rect(anchor=(0.5, 0.5), size=(600, 44), pos=(0, -175)), "Loading... 0%", size=28, color=GOLD),
        # The bar fills upwards, a gauge beside the picture.
        image("Bar", rect(anchor=(0.5, 0.5), pivot=(0.5, 0.5), size=(40, 350), pos=(455, 105)), panel_sprite(40, 350, 20),
              [0.1, 0.14, 0.22, 1], children=[
            image("Fill", rect(anchor=(0, 0), anchor_max=(1, 1), pivot=(0.5, 0), size=(-10, -10)), panel_sprite(30, 340, 15), GREEN)]),
        text("Tip", rect(anchor=(0.5, 0.5), size=(900, 36), pos=(0, -235)), "Tip: a sword strike takes Raje safely through a saw.",
             size=20, color=SOFT)]
    return ui(name, fill(), children=[image("Backdrop", fill(), None, [0.04, 0.06, 0.1, 1], catch=True, children=kids,
                                            active=False)])


LEVEL_PAGE_W = 1100


def main_world_page():
    buttons = []
    for i in range(10):
        n = i + 1
        x = (i % 5 - 2) * 200
        y = 70 if i < 5 else -130
        path = "Canvas/MainWorldPage/Level%d" % n
        stars = [image("Star%d" % (k + 1), rect(size=(34, 34), pos=((k - 1) * 38, -62)), "ui_star_off") for k in range(3)]
        kids = [text("Number", rect(size=(150, 80), pos=(0, 10)), str(n), size=52, bold=True),
                # Opaque, so the level number underneath does not show through the word.
                image("LockedLevel%d" % n, rect(size=(150, 150)), panel_sprite(150, 150, 30), [0.05, 0.07, 0.12, 1],
                      children=[text("Lock", rect(size=(150, 60), pos=(0, 10)), "Locked", size=24, bold=True,
                                     color=[1, 1, 1, 0.85])]),
                text("Soon", rect(size=(150, 30), pos=(0, -30)), "soon", size=20, color=GOLD, bold=True)] + stars
        lb = comp("LevelButton", world=1, level=n, lockMarker=path + "/LockedLevel%d" % n, soonMarker=path + "/Soon",
                  star1=path + "/Star1", star2=path + "/Star2", star3=path + "/Star3", starOn="ui_star_on", starOff="ui_star_off")
        buttons.append(button_at("Level%d" % n, rect(size=(150, 150), pos=(x, y)), ORANGE, ORANGE_DOWN,
                                 calls(("LevelSelect", "LevelSelectScript", "Selectlevel", "1.%d" % n)), kids,
                                 panel_sprite(150, 150, 30), extra=[lb]))
    return ui("MainWorldPage", fill(), tall_grid(3, (200, 200)), children=[
        heading("Raje's World")] + buttons,
        active=False)


KITS = [(1, 4, "Defender"), (5, 8, "Patta warrior"), (9, 12, "Crawler"), (13, 16, "Climber"), (17, 20, "Runner"),
        (21, 24, "Rider"), (25, 27, "Archery"), (28, 30, "Platformer")]


def kit_of(n):
    for a, b, name in KITS:
        if a <= n <= b:
            return name
    return ""


def flat_page():
    screens = []
    for p in range(3):
        buttons = []
        for i in range(10):
            n = p * 10 + i + 1
            x = (i % 5 - 2) * 200
            y = 40 if i < 5 else -150
            buttons.append(button_at("Flat%d" % n, rect(size=(160, 150), pos=(x, y)), BLUE, BLUE_DOWN,
                                     calls(("LevelSelect", "LevelSelectScript", "Selectlevel", "%dFinal" % n)), [
                text("Number", rect(size=(160, 70), pos=(0, 18)), str(n), size=48, bold=True),
                text("Kit", rect(size=(160, 30), pos=(0, -40)), kit_of(n), size=18, color=[1, 1, 1, 0.85])],
                panel_sprite(160, 150, 30)))
        # Under the world tabs.
        screens.append(ui("Screen%d" % (p + 1), fill(), tall_grid(3, (200, 190), ceiling=195), children=buttons,
                          active=p == 0))
    tabs = []
    names = ["World one", "World two", "World three"]
    for p in range(3):
        show = [("Canvas/FlatPage/Screen%d" % (k + 1), None, "SetActive", k == p) for k in range(3)]
        tabs.append(pill_button("World%d" % (p + 1), ((p - 1) * 250, 230), 230, 60, names[p], GREEN, GREEN_DOWN, calls(*show),
                                font=24, interactable=p == 0))
    return ui("FlatPage", fill(), children=[
        heading("The flat series", y=-124)] + tabs +
        screens, active=False)


STORY = [("RajePanel", "Raje", "The hero: a young swordsman who runs to warn the fort before the raiders reach it."),
         ("JennyPanel", "Jenny", "Raje's friend and scout, quick with a rope and quicker with a joke."),
         ("PropelmanPanel", "Propelman", "A tinkerer whose flying machines carry news across the valley."),
         ("SoldiersPanel", "The soldiers", "The raiders' foot soldiers patrol the roads; time a jump or a strike."),
         ("HoundsPanel", "The hounds", "Fast and low, they chase anyone who runs. Jump them early."),
         ("BatsPanel", "The bats", "They sleep in the caves and swoop when the torches pass."),
         ("CrocodilesPanel", "The crocodiles", "The river's guards: never stand still near the water."),
         ("DefenderPanel", "The defender", "Holds the gate alone, striking left and right until help arrives."),
         ("PattaPanel", "The patta warrior", "Fights with the long gauntlet sword of the old stories."),
         ("ClimberPanel", "The climber", "Scales the fort walls at night, dodging the traps on the way."),
         ("RiderPanel", "The rider", "Drives the supply cart over the hills; mind the fuel."),
         ("CreatorPanel", "The makers", "Orlu Games, a small team who love old tales and fast games.")]


def characters_page():
    buttons = []
    for i, (field, name, _) in enumerate(STORY):
        x = (i % 4 - 1.5) * 250
        y = 90 - (i // 4) * 110
        buttons.append(pill_button(field.replace("Panel", "Button"), (x, y), 230, 86, name, ORANGE, ORANGE_DOWN,
                                   calls(("LevelSelect", "LevelSelectScript", field)), font=22))
    return ui("CharactersPage", fill(), tall_grid(2, (250, 110)), children=[
        heading("The story's people")] + buttons,
        active=False)


def info_panels():
    out = []
    for field, name, about in STORY:
        out.append(page(field, 620, 380, name, GOLD, [
            body("Text", (0, 20), 540, 160, about, size=26),
            pill_button("Back", (0, -130), 220, 64, "Back", BACK, BACK_DOWN, calls(("LevelSelect", "LevelSelectScript", field + "Back")),
                        font=26, keys="back", label_color=BACK_TEXT)]))
    return out


def pack_page():
    def card(name, pos, title, sub, color, down, click, interactable=True, keys=None, w=230):
        return button_at(name, rect(size=(w, 250), pos=pos), color, down, click, [
            text("Title", rect(size=(w - 16, 70), pos=(0, 40)), title, size=28 if w >= 230 else 26, bold=True),
            text("Sub", rect(size=(w - 16, 70), pos=(0, -40)), sub, size=19, color=[1, 1, 1, 0.85])],
            panel_sprite(w, 250, 36), interactable=interactable, keys=keys)
    # Four cards a little narrower, evenly spaced, so that the page arrows
    # and both focus rings stay clear of the outer ones at every screen shape.
    w4, x4 = 200, 351
    # On a tall screen, two by two between the page arrows.
    row1 = ui("Packs1", fill(), tall_grid(2, (234, 280), side=180), children=[
        # Enter's button, so the focus starts here and not on Home, which
        # took a first press of A or Enter off the map.
        card("World1Pack", (-x4, 0), "Raje's World", "Ten levels", GREEN, GREEN_DOWN,
             calls(("Selectors/MainWorld", "LevelSelector", "SwitchMenu")), keys="Submit", w=w4),
        card("Pack2", (-x4 // 3, 0), "Pack 2", "Level 1-11\nWin 1-5 to open", ORANGE, ORANGE_DOWN,
             calls(("LevelSelect", "LevelSelectScript", "nextsateglevel_1")), interactable=False, w=w4),
        card("Pack3", (x4 // 3, 0), "Pack 3", "Level 1-12\nWin 1-5 to open", ORANGE, ORANGE_DOWN,
             calls(("LevelSelect", "LevelSelectScript", "nextsateglevel_2")), interactable=False, w=w4),
        card("Pack4", (x4, 0), "Pack 4", "Level 1-13\nWin 1-5 to open", ORANGE, ORANGE_DOWN,
             calls(("LevelSelect", "LevelSelectScript", "nextsateglevel_3")), interactable=False, w=w4)])
    row2 = ui("Packs2", fill(), tall_grid(2, (250, 340), side=180), active=False, children=[
        # Spaced as the first row's cards; the flat series' card still lies under the map demo's click at -150.
        card("FlatPack", (-250, 0), "Flat series", "Thirty levels,\neight heroes", BLUE, BLUE_DOWN,
             calls(("Selectors/Flat", "LevelSelector", "SwitchMenu"))),
        card("StoryPack", (0, 0), "The story", "Who is who", BLUE, BLUE_DOWN,
             calls(("Selectors/Story", "LevelSelector", "SwitchMenu"))),
        pack_seven_card((250, 0))])
    # Either arrow turns to the other row of packs, so neither is ever a
    # press that does nothing (the focus stays on the arrow pressed).
    turn = calls(("Canvas/LevelStage", "PackRows", "Turn"))
    arrows = [round_icon("Arrow1", (70, 0), 90, "", ARROW, ARROW_DOWN, turn, anchor=(0, 0.5), glyph="<"),
              round_icon("Arrow2", (-70, 0), 90, "", ARROW, ARROW_DOWN, turn, anchor=(1, 0.5), glyph=">")]
    stage = ui("LevelStage", fill(), comp("PackRows", rows=["Canvas/LevelStage/Packs1", "Canvas/LevelStage/Packs2"]),
               children=[heading("Choose a pack"), row1, row2])
    return stage, arrows


def world_map():
    stage, arrows = pack_page()
    flat = flat_page()
    world_page = main_world_page()
    chars = characters_page()
    back = pill_button("BackButton", (110, -60), 180, 64, "Back", BACK, BACK_DOWN,
                       calls(("LevelSelect", "LevelSelectScript", "BackLevel"),
                             ("Canvas/CharactersPage", None, "SetActive", False),
                             ("Canvas/Pack7Page", None, "SetActive", False)), anchor=(0, 1), font=26, keys="back",
                       label_color=BACK_TEXT)
    home = pill_button("HomeButton", (110, -60), 180, 64, "Home", BLUE, BLUE_DOWN,
                       calls(("LevelSelect", "LevelSelectScript", "HomeGo")), anchor=(0, 1), font=26, keys="back")
    head = image("MapTitle", rect(anchor=(0.5, 1), pivot=(0.5, 1), size=(460, 90), pos=(0, -20)), panel_sprite(460, 90),
                 [0.05, 0.09, 0.18, 0.66], children=[text("Title", rect(size=(460, 90)), "World map", size=48, bold=True)])
    panel_fields = {field: "Canvas/" + field for field, _, _ in STORY}
    select = comp("LevelSelectScript", levelScreens=[], LevelStage="Canvas/LevelStage", LevelPack5="Canvas/MainWorldPage",
                  LevelPack6="Canvas/FlatPage", BackButton="Canvas/BackButton", HomeButton="Canvas/HomeButton",
                  loadingText="Canvas/Loading/Backdrop/LoadingText", background="Canvas/Loading/Backdrop",
                  ptext="Canvas/Loading/Backdrop/Percent", progressBar="Canvas/Loading/Backdrop/Bar/Fill",
                  Arrow1="Canvas/Arrow1", Arrow2="Canvas/Arrow2",
                  objectPool=["Canvas/Loading/Backdrop/Picture%d" % i for i in range(1, 5)], **panel_fields)
    manager = comp("LevelManagerNew", World2="Canvas/FlatPage/World2", World3="Canvas/FlatPage/World3",
                   levelScreens=["Canvas/FlatPage/Screen%d" % i for i in range(1, 4)],
                   buttons=["Canvas/FlatPage/Screen%d/Flat%d" % ((n - 1) // 10 + 1, n) for n in range(1, 31)])

    def selector(name, panel, hide, extra=None):
        c = comp("LevelSelector", LevelSelectionPanel=panel, PanelToHide=hide, BackButton="Canvas/BackButton",
                 HomeButton="Canvas/HomeButton", Arrow1="Canvas/Arrow1", Arrow2="Canvas/Arrow2")
        return obj(name, None, [c])
    selectors = obj("Selectors", None, None, [
        selector("MainWorld", "Canvas/MainWorldPage", "Canvas/LevelStage"),
        selector("Flat", "Canvas/FlatPage", "Canvas/LevelStage"),
        selector("Story", "Canvas/CharactersPage", "Canvas/LevelStage"),
        selector("Pack7", "Canvas/Pack7Page", "Canvas/LevelStage")])
    # The flat series' page opens on its first ten levels.
    flat_pack = stage["children"][2]["children"][0]
    for c in flat_pack["components"]:
        if c["type"] == "Button":
            c["onClick"] += calls(("Canvas/FlatPage/Screen1", None, "SetActive", True))
    panels = info_panels() + [world_coins_popup()]
    put_scene("World", sound_objects("music_map") + [
        obj("SaveManager", None, [comp("SaveManager")]),
        # The map's coins popup offers videos; a game started on the map has the ad services all the same.
        obj("AdvoraExample", None, [comp("AdvoraExample")]),
        obj("OvatoAds", None, [comp("OvatoAds")]),
        obj("AdManager", None, [comp("AdManager")]),
        obj("LevelSettings", None, [comp("LockLevel"), comp("timescale1")]),
        obj("LevelSelect", None, [comp("AudioSource", clip="click", playOnAwake=False), select]),
        obj("AudioManager", None, [comp("AudioSource", clip="sword", playOnAwake=False),
                                   comp("AudioManager", audioSource="AudioManager", audioClips=["sword"])]),
        obj("FlatLevels", None, [manager]),
        selectors,
        camera(),
        # The pack pages, the level info panels and the coins popup sound as
        # they open and close, as the main menu's pages do; the packs' stage
        # under them is the map itself and stays silent.
        canvas([head, stage] + [page_sound(p, open="page_open", close="page_close")
                                for p in (world_page, flat, chars, pack_seven_page())] + arrows + [back, home] +
               [page_sound(p, open="page_open", close="page_close") for p in panels] +
               [loading_overlay("Loading")], panels=page_panels(panels))])


def world_end():
    """"World1": the page the way home at the world's last level opens. The
    best stars of each level that awards them, their sum, and the ways back."""
    cards, stars = [], []
    for n in range(1, 10):
        x, y = ((n - 1) % 3 - 1) * 230, 96 - ((n - 1) // 3) * 92
        row = []
        for i in range(3):
            path = "Canvas/Board/Levels/Level%d/Star%d" % (n, i + 1)
            stars.append(path)
            row.append(image("Star%d" % (i + 1), rect(size=(34, 34), pos=(8 + i * 38, 0)), "ui_star_off"))
        cards.append(image("Level%d" % n, rect(size=(210, 80), pos=(x, y)), panel_sprite(210, 80, 20), [0.05, 0.09, 0.18, 0.7],
                           children=[text("Name", rect(anchor=(0, 0.5), pivot=(0, 0.5), size=(70, 60), pos=(14, 0)),
                                          "1-%d" % n, size=26, bold=True, align="middleLeft")] + row))
    board = image("Board", rect(size=(760, 560), pos=(0, -20)), panel_sprite(760, 560), PANEL, children=[
        text("Title", rect(anchor=(0.5, 1), size=(700, 64), pos=(0, -18)), "Raje's World complete!", size=44, color=GOLD, bold=True),
        text("Line", rect(anchor=(0.5, 1), size=(700, 34), pos=(0, -78)), "Raje made it home. The best run of each level:",
             size=22, color=SOFT),
        ui("Levels", rect(size=(760, 300), pos=(0, 20)), children=cards),
        image("TotalStar", rect(size=(46, 46), pos=(-70, -128)), "ui_star_on"),
        text("Total", rect(size=(200, 50), pos=(62, -128)), "0 / 27", size=34, bold=True, align="middleLeft"),
        pill_button("MapButton", (-150, -212), 260, 74, "World map", GREEN, GREEN_DOWN,
                    calls(("WorldEnd", "WorldStars", "WorldMap")), keys="Submit"),
        pill_button("MenuButton", (150, -212), 260, 74, "Main menu", BLUE, BLUE_DOWN,
                    calls(("WorldEnd", "WorldStars", "MainMenu")), keys="back")])
    put_scene("World1", [
        obj("LevelSettings", None, [comp("timescale1")]),
        obj("WorldEnd", None, [comp("AudioSource", clip="click", playOnAwake=False),
                               comp("WorldStars", stars=stars, starOn="ui_star_on", starOff="ui_star_off",
                                    totalText="Canvas/Board/Total")]),
        camera(),
        obj("Raje", (-7.2, -3.3), [comp("SkeletonAnimation", skeleton="raje", animation="Raje Run", loop=True,
                                         sortingLayer="Character")], scale=[1.3, 1.3, 1]),
        canvas([board], panels=["Canvas/Board"])])


def menus():
    boot_scene()
    title_splash()
    main_menu()
    world_map()
    world_end()


# ---------------------------------------------------------------- main

def build_all():
    flat_end_templates()
    # The series' first level is the defender's now (tools/gen_fight.py).
    menus()


def main():
    check = "--check" in sys.argv[1:]
    build_all()
    return genfiles.sync(ROOT, files, MANIFEST, check)


if __name__ == "__main__":
    sys.exit(main())
