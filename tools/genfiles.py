"""The last step every content generator shares: write what it made, or with
--check only compare, and remove what an earlier run wrote that this one no
longer makes (the manifest lists what was written).

    return genfiles.sync(ROOT, files, MANIFEST, check)

Standard library only.
"""

import os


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
