"""The last step every content generator shares: write what it made, or with
--check only compare, and remove what an earlier run wrote that this one no
longer makes (the manifest lists what was written).

    return genfiles.sync(ROOT, files, MANIFEST, check)
    return genfiles.run(ROOT, build_all, files, MANIFEST)   # the whole main

A generator whose scenes join the build list adds them with add_to_build(),
after what the other generators list.

Standard library only.
"""

import json
import os
import sys

BUILD_LIST = "content/build.json"


def _same_bytes(rel, old, new):
    return old == new


def sync(root, files, manifest, check, same=_same_bytes, unlisted=()):
    """`files` maps paths relative to `root` to bytes. Files named in
    `unlisted` are written but kept out of the manifest (a file another
    generator shares and must never remove). Returns the exit status."""
    try:
        with open(os.path.join(root, manifest)) as f:
            before = set(line.strip() for line in f if line.strip())
    except OSError:
        before = set()
    leftovers = sorted(p for p in before - set(files) if os.path.exists(os.path.join(root, p)))
    files[manifest] = ("\n".join(sorted(p for p in files if p not in unlisted)) + "\n").encode("utf-8")
    stale = []
    for rel, data in sorted(files.items()):
        path = os.path.join(root, rel)
        try:
            with open(path, "rb") as f:
                unchanged = same(rel, f.read(), data)
        except OSError:
            unchanged = False
        if unchanged:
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
        os.remove(os.path.join(root, rel))
    print("wrote %d files" % len(files))
    return 0


def scene_bytes(name, objects, compact=False):
    """The scene file `name` holding `objects`, one root object a line, which
    keeps the diffs of a regenerated scene readable; `compact` leaves out the
    spaces after separators."""
    lines = ['{"name": %s, "objects": [' % json.dumps(name)]
    for i, o in enumerate(objects):
        lines.append(" " + json.dumps(o, ensure_ascii=False, separators=(",", ":") if compact else None) +
                     ("," if i + 1 < len(objects) else ""))
    lines.append("]}")
    return ("\n".join(lines) + "\n").encode("utf-8")


def add_to_build(root, files, scenes):
    """Puts `scenes` that content/build.json does not list yet at its end, in
    their order, as files[BUILD_LIST]; pass BUILD_LIST in sync()'s `unlisted`,
    since every generator shares the file."""
    with open(os.path.join(root, BUILD_LIST)) as f:
        listed = json.load(f).get("scenes", [])
    listed += [s for s in scenes if s not in listed]
    files[BUILD_LIST] = (json.dumps({"scenes": listed}, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def run(root, build, files, manifest, **sync_args):
    """A generator's whole main: `build()` fills `files`, then they are
    written, or with --check on the command line only compared."""
    check = "--check" in sys.argv[1:]
    build()
    return sync(root, files, manifest, check, **sync_args)
