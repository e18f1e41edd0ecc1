#!/usr/bin/env python3
"""Listens to what the game plays, with the standard library only.

    tools/listen.py clips [content/sounds]
        every clip: length, peak and RMS (dBFS), silence at its start and end,
        the step from silence into its first sample and out of its last one
        (a click), and for the tunes the step where the loop joins its end to
        its start.
    tools/listen.py capture FILE.raw [--rate 22050] [--channels 2] ...
        a run's output as SDL's disk audio driver writes it (signed 16-bit,
        interleaved): full-scale samples, RMS of the sounding part, silences
        longer than --gap seconds, what sounds in the first --start seconds,
        and clicks (a step between consecutive samples out of or into near
        silence).

The game opens its device at 22050 Hz, 16-bit, stereo; a capture is made with
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw SDL_VIDEODRIVER=dummy \\
        build/release/game --replay content/demos/Level1.1-win.rec
Several captures are compared side by side in one table.
"""

import argparse
import array
import math
import os
import sys
import wave

FULL = 32767
QUIET = 64  # below this a sample is as good as silence (about -54 dBFS)


def dbfs(v):
    return 20 * math.log10(v / FULL) if v > 0 else -120.0


def rms(samples):
    if not samples:
        return 0.0
    return math.sqrt(sum(s * s for s in samples) / len(samples))


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("%s: not 16-bit" % path)
        rate, channels = w.getframerate(), w.getnchannels()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return rate, channels, data


def read_raw(path, channels):
    data = array.array("h")
    with open(path, "rb") as f:
        raw = f.read()
    data.frombytes(raw[: len(raw) - len(raw) % (2 * channels)])
    if sys.byteorder == "big":
        data.byteswap()
    return data


def mono(data, channels):
    """The louder channel of each frame, so a sound on one side still counts."""
    if channels == 1:
        return data
    out = array.array("h", bytes(2 * (len(data) // channels)))
    for i in range(len(out)):
        frame = data[i * channels:(i + 1) * channels]
        out[i] = max(frame, key=abs)
    return out


def quiet_run(samples, from_end=False):
    seq = reversed(samples) if from_end else samples
    n = 0
    for s in seq:
        if abs(s) > QUIET:
            break
        n += 1
    return n


def windows(samples, rate, size):
    step = max(1, int(rate * size))
    for start in range(0, len(samples) - step + 1, step):
        yield start, rms(samples[start:start + step])


def clips(folder):
    print("%-12s %6s %5s %7s %7s %7s %7s %6s %6s %6s" %
          ("clip", "rate", "len", "peak", "rms", "lead s", "tail s", "in", "out", "seam"))
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".wav"):
            continue
        rate, channels, data = read_wav(os.path.join(folder, name))
        s = mono(data, channels)
        peak = max((abs(x) for x in s), default=0)
        loud = [x for x in s if abs(x) > QUIET]
        seam = abs(s[-1] - s[0]) if name.startswith("music") and s else 0
        print("%-12s %6d %5.2f %7.1f %7.1f %7.3f %7.3f %6d %6d %6s" %
              (name[:-4], rate, len(s) / rate, dbfs(peak), dbfs(rms(loud)), quiet_run(s) / rate,
               quiet_run(s, True) / rate, abs(s[0]) if s else 0, abs(s[-1]) if s else 0,
               seam if name.startswith("music") else "-"))


def clicks(s, rate, jump):
    """Steps of at least `jump` between samples where one side is near silence
    for 2 ms: a sound that starts or stops without a ramp."""
    side = max(2, rate // 500)
    found = []
    last = -rate
    for i in range(side, len(s) - side):
        d = abs(s[i] - s[i - 1])
        if d < jump or i - last < rate // 20:
            continue
        before = max(abs(x) for x in s[i - side:i - 1]) <= QUIET
        after = max(abs(x) for x in s[i + 1:i + side]) <= QUIET
        if before or after:
            found.append((i / rate, d, "start" if before else "stop"))
            last = i
    return found


def capture(args):
    rows = []
    for path in args.files:
        data = read_raw(path, args.channels)
        s = mono(data, args.channels)
        rate = args.rate
        skip = int(args.skip * rate)
        s = s[skip:]
        full = sum(1 for x in data[skip * args.channels:] if x >= FULL or x <= -FULL)
        sounding = [x for x in s if abs(x) > QUIET]
        gaps, run_start = [], None
        for start, level in windows(s, rate, 0.05):
            if level <= QUIET:
                if run_start is None:
                    run_start = start
            else:
                if run_start is not None and (start - run_start) / rate >= args.gap:
                    gaps.append((run_start / rate, (start - run_start) / rate))
                run_start = None
        if run_start is not None and (len(s) - run_start) / rate >= args.gap:
            gaps.append((run_start / rate, (len(s) - run_start) / rate))
        first = s[: int(args.start * rate)]
        start_levels = [round(dbfs(level)) for _, level in windows(first, rate, 0.1)]
        found = clicks(s, rate, args.jump)
        rows.append((os.path.basename(path), len(s) / rate, full, dbfs(max((abs(x) for x in s), default=0)),
                     dbfs(rms(sounding)), len(sounding) / max(1, len(s)), gaps, start_levels, found))
    print("%-28s %6s %6s %7s %7s %6s" % ("capture", "secs", "full", "peak", "rms", "sound"))
    for name, secs, full, peak, level, share, gaps, start_levels, found in rows:
        print("%-28s %6.1f %6d %7.1f %7.1f %5.0f%%" % (name[:28], secs, full, peak, level, 100 * share))
        for at, length in gaps:
            print("    silent %.2f s from %.2f s" % (length, at))
        print("    first %.1f s, dBFS per 0.1 s: %s" % (args.start, " ".join(str(v) for v in start_levels)))
        for at, d, kind in found[:12]:
            print("    click at %.3f s: step %d at a sound's %s" % (at, d, kind))
        if len(found) > 12:
            print("    ... %d clicks in all" % len(found))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="what", required=True)
    c = sub.add_parser("clips")
    c.add_argument("folder", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "content", "sounds"))
    r = sub.add_parser("capture")
    r.add_argument("files", nargs="+")
    r.add_argument("--rate", type=int, default=22050)
    r.add_argument("--channels", type=int, default=2)
    r.add_argument("--skip", type=float, default=0.0, help="seconds left out at the start (the device opening)")
    r.add_argument("--gap", type=float, default=1.5, help="the shortest silence reported, in seconds")
    r.add_argument("--start", type=float, default=1.0, help="seconds looked at as the scene's start")
    r.add_argument("--jump", type=int, default=2000, help="the smallest step counted as a click")
    args = p.parse_args()
    if args.what == "clips":
        clips(args.folder)
    else:
        capture(args)


if __name__ == "__main__":
    main()
