#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments while it replays a demo, over
and over on one data folder, and checks after every kill that the preference
store still reads as it is (nothing moved aside) and that no level once
unlocked is locked again.

    tools/kill_campaign.py --game build/release/game --kills 500
"""
import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

UNLOCK = re.compile(r"^level\d+:\d+$")


def dump(game, data):
    r = subprocess.run([game, "--dump-prefs", "--data-dir", data], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"the store does not read after a kill: {r.stderr.strip()}")
    return json.loads(r.stdout)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default="build/release/game")
    ap.add_argument("--demo", default="content/demos/Level1.1-win.rec")
    ap.add_argument("--kills", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    data = tempfile.mkdtemp(prefix="kill-campaign-")
    cmd = [a.game, "--headless", "--replay", a.demo, "--data-dir", data]
    start = time.monotonic()
    subprocess.run(cmd, check=True, capture_output=True)
    whole = time.monotonic() - start
    best = {k: v for k, v in dump(a.game, data).items() if UNLOCK.match(k)}
    for n in range(1, a.kills + 1):
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, whole * 1.1))
        if p.poll() is None:
            p.send_signal(signal.SIGKILL)
        p.wait()
        now = dump(a.game, data)
        moved = [f for f in os.listdir(data) if ".broken-" in f]
        if moved:
            sys.exit(f"kill {n}: the store was moved aside: {moved}")
        for k, v in best.items():
            if now.get(k, 0) < v:
                sys.exit(f"kill {n}: \"{k}\" went from {v} to {now.get(k)}")
        best.update({k: v for k, v in now.items() if UNLOCK.match(k) and v > best.get(k, 0)})
    print(f"{a.kills} kills survived; unlocked at the end: {sorted(k for k, v in best.items() if v)}")


if __name__ == "__main__":
    main()
