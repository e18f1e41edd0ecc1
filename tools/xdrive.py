#!/usr/bin/env python3
"""Plays a short script of key presses and clicks into the X display the
game's window is on (an Xvfb screen of the window's size), through the XTest
extension, so that `game --record` records them as a player's input.

    xvfb-run -a -s "-screen 0 1280x720x24" sh -c \
      'build/release/game --data-dir /tmp/d --record content/demos/x.rec & p=$!;
       tools/xdrive.py script.txt; kill -TERM $p; wait'

A script has one step per line: "wait SECONDS", "key NAME" (an X key name
such as space or Escape), "click X Y" (window pixels, the window at the
screen's top left). The game ends the recording when it is told to stop.
Lines starting with # are left out. Standard library only (ctypes).
"""

import ctypes
import ctypes.util
import sys
import time


def main():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        print("xdrive: no X display", file=sys.stderr)
        return 1
    with open(sys.argv[1]) as f:
        steps = [line.split() for line in f if line.strip() and not line.lstrip().startswith("#")]
    for step in steps:
        kind = step[0]
        if kind == "wait":
            time.sleep(float(step[1]))
        elif kind == "key":
            code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(step[1].encode()))
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
            x11.XFlush(display)
            time.sleep(0.06)
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
        elif kind == "click":
            xtst.XTestFakeMotionEvent(display, -1, int(step[1]), int(step[2]), 0)
            x11.XFlush(display)
            time.sleep(0.05)
            xtst.XTestFakeButtonEvent(display, 1, 1, 0)
            x11.XFlush(display)
            time.sleep(0.06)
            xtst.XTestFakeButtonEvent(display, 1, 0, 0)
        else:
            print("xdrive: unknown step " + " ".join(step), file=sys.stderr)
            return 2
        x11.XFlush(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
