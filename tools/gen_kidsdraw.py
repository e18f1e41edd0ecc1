#!/usr/bin/env python3
"""Writes the kids' drawing scene "KidsDraw" that the main menu's kids page
opens: a drawing board in the middle, the tools along the top (back, clear,
save) and the colours and brushes along the bottom, laid out by anchors so
that it fits a wide window and a tall phone alike.

    python3 tools/gen_kidsdraw.py            # write everything
    python3 tools/gen_kidsdraw.py --check    # fail if the files on disk differ

Standard library only.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genfiles  # noqa: E402
import gen_levels as G  # noqa: E402
from gen_levels import calls, comp, obj, rect, shortcut, text, ui  # noqa: E402

ROOT = G.ROOT
MANIFEST = "tools/kidsdraw_generated.txt"
SCENE = "KidsDraw"
DRAWING = "/Drawing"  # the object holding the board's behaviour

# What the board's palette holds, in the order of KidsDrawing's colours.
PALETTE = ["#1a1a1f", "#e6293a", "#ff8c1a", "#ffdb26", "#33b84d", "#4dbff2", "#2952d9", "#8c4dcc", "#ff80bf", "#804d29"]
BOARD_PIXELS = (960, 540)

files = {}


def sprite(name, data):
    files["content/sprites/%s.json" % name] = (json.dumps(data, separators=(",", ":")) + "\n").encode("utf-8")
    return name


def pill(w, h):
    return sprite("kids_pill_%dx%d" % (w, h), {"shape": "roundrect", "size": [w / 100.0, h / 100.0], "radius": h / 200.0,
                                              "color": "#ffffff", "pixelsPerUnit": 100})


def button(name, r, sprite_name, colour, click, children=None, keys=None):
    # The button tints its image: white shows the image's own colour.
    b = comp("Button", normalColor=[1, 1, 1, 1], pressedColor=[0.72, 0.72, 0.72, 1], disabledColor=[0.4, 0.4, 0.4, 0.5],
             onClick=click)
    return ui(name, r, comp("Image", sprite=sprite_name, color=colour), b, *shortcut(keys), children=children)


def hex_colour(h):
    return [round(int(h[i:i + 2], 16) / 255.0, 4) for i in (1, 3, 5)] + [1]


def top_bar():
    def tool(name, x, w, label, colour, click, keys=None, anchor=(0, 1)):
        return button(name, rect(anchor=anchor, pivot=(0.5, 0.5), size=(w, 64), pos=(x, -48)), pill(w, 64), colour, click,
                      [text("Label", rect(size=(w - 12, 64)), label, size=26, bold=True)], keys=keys)
    # The board's buttons are worked by the drawing cursor (arrows, stick and
    # A/Space draw there), so the menu focus leaves them alone.
    return ui("Top", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), comp("OnScreenControls"), children=[
        tool("Back", 100, 160, "Back", [0.23, 0.53, 0.88, 1], calls((DRAWING, "KidsDrawing", "Back")), keys="back"),
        text("Title", rect(anchor=(0.5, 1), size=(360, 56), pos=(0, -36)), "Let's draw!", size=40, color="#5a3a8a", bold=True),
        # Wide enough for the tools' keys, named there once the cursor shows.
        ui("Status", rect(anchor=(0.5, 1), size=(880, 30), pos=(0, -78)),
           comp("Text", text="Draw with the mouse, a finger, or the stick and A.", fontSize=20, color="#6b5a7a",
                alignment="middleCenter", raycastTarget=False)),
        tool("Save", -90, 150, "Save", [0.24, 0.68, 0.36, 1], calls((DRAWING, "KidsDrawing", "Save")), anchor=(1, 1))])


def bottom_bar():
    swatch = sprite("kids_swatch", {"shape": "circle", "size": [1, 1], "color": "#ffffff", "pixelsPerUnit": 128})
    kids = []
    n = len(PALETTE)
    for i, h in enumerate(PALETTE):
        kids.append(button("Colour%d" % i, rect(anchor=(0.5, 0), size=(60, 60), pos=((i - (n - 1) / 2.0) * 68, 46)), swatch,
                           hex_colour(h), calls((DRAWING, "KidsDrawing", "SetColour", i))))
    # The brushes show their own sizes; the eraser and the colour in hand beside them.
    for i, size in enumerate((16, 30, 50)):
        kids.append(button("Brush%d" % i, rect(anchor=(0.5, 0), size=(66, 66), pos=(-150 + i * 78, 126)), swatch,
                           [0.9, 0.88, 0.95, 1], calls((DRAWING, "KidsDrawing", "SetBrush", i)), children=[
                               ui("Tip", rect(size=(size, size)), comp("Image", sprite=swatch, color=[0.25, 0.2, 0.35, 1],
                                                                       raycastTarget=False))]))
    kids.append(button("Eraser", rect(anchor=(0.5, 0), size=(140, 60), pos=(110, 126)), pill(140, 60), [0.98, 0.8, 0.86, 1],
                       calls((DRAWING, "KidsDrawing", "Eraser")),
                       [text("Label", rect(size=(130, 60)), "Eraser", size=24, color="#7a3a52", bold=True)]))
    kids.append(button("Clear", rect(anchor=(0.5, 0), size=(140, 60), pos=(270, 126)), pill(140, 60), [0.93, 0.55, 0.16, 1],
                       calls((DRAWING, "KidsDrawing", "Clear")),
                       [text("Label", rect(size=(130, 60)), "Clear", size=24, bold=True)]))
    kids.append(ui("Colour", rect(anchor=(0.5, 0), size=(52, 52), pos=(-250, 126)),
                   comp("Image", sprite=swatch, color=hex_colour(PALETTE[0]), raycastTarget=False)))
    return ui("Tools", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)), comp("OnScreenControls"), children=kids)


def board():
    cursor = ui("Cursor", rect(anchor=(0.5, 0.5), size=(34, 34)),
                comp("Image", sprite="kids_cursor", color=[0.2, 0.15, 0.3, 0.85], raycastTarget=False), active=False)
    sprite("kids_cursor", {"shape": "polygon", "color": "#ffffff", "pixelsPerUnit": 100,
                           "points": [[-0.5, 0.06], [-0.06, 0.06], [-0.06, 0.5], [0.06, 0.5], [0.06, 0.06], [0.5, 0.06],
                                      [0.5, -0.06], [0.06, -0.06], [0.06, -0.5], [-0.06, -0.5], [-0.06, -0.06], [-0.5, -0.06]]})
    # Between the top bar and the two rows of the bottom: anchored to all four
    # sides, so the board takes whatever the screen leaves.
    r = comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5], sizeDelta=[-40, -290], anchoredPosition=[0, 45])
    return [ui("Board", r, comp("PaintArea", pixelsWide=BOARD_PIXELS[0], pixelsHigh=BOARD_PIXELS[1], paper=[1, 1, 1, 1]),
               children=[cursor])]


def scene():
    canvas = obj("Canvas", None, [comp("Canvas"), comp("CanvasScaler", referenceResolution=[1280, 720], matchWidthOrHeight=0.5)], [
        ui("Backdrop", rect(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)),
           comp("Image", color=[0.99, 0.95, 0.88, 1], raycastTarget=False))] + board() + [top_bar(), bottom_bar()])
    return [
        obj("Main Camera", None, [comp("Camera", orthographicSize=5, backgroundColor="#fdf3e1")], tag="MainCamera"),
        canvas,
        obj("Drawing", None, [comp("KidsDrawing", board="Canvas/Board", cursor="Canvas/Board/Cursor",
                                   statusText="Canvas/Top/Status", colourMark="Canvas/Tools/Colour")]),
        # The main menu's tune, which carries on from the menu rather than dying
        # away into a silent board.
        obj("Music", None, [comp("AudioSource", clip="music", loop=True, playOnAwake=False, volume=0.8, music=True,
                                 fade=0.6), comp("SceneMusic")]),
    ]


def build_all():
    G.files.clear()
    G.put_scene(SCENE, scene())
    files.update(G.files)
    genfiles.add_to_build(ROOT, files, [SCENE])


def main():
    return genfiles.run(ROOT, build_all, files, MANIFEST, unlisted=(genfiles.BUILD_LIST,))


if __name__ == "__main__":
    sys.exit(main())
