"""Copies of an answer in a process's memory, read as root reads it through /proc: the scan the memory tests of
the X11 and Wayland windows share."""

import random

# How many of the answer's characters in a row make a copy; fewer could turn up in memory by chance.
RUN = 6


def random_answer(length, others):
    """A random answer of length characters, every third one drawn from others when it is given."""
    rng = random.SystemRandom()
    ascii_chars = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789#%+=?@_"
    return "".join(rng.choice(others) if others and i % 3 == 1 else rng.choice(ascii_chars) for i in range(length))


def writable_memory(pid):
    """Each writable mapping of the process as (name, address, bytes): a copy can only have been written there."""
    regions = []
    with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/mem", "rb", buffering=0) as mem:
        for line in maps:
            fields = line.split(maxsplit=5)
            if "w" not in fields[1]:
                continue
            start, end = (int(a, 16) for a in fields[0].split("-"))
            name = fields[5].strip() if len(fields) > 5 else "anonymous"
            try:
                mem.seek(start)
                regions.append((name, start, mem.read(end - start)))
            except OSError:
                continue  # a guard page, or a mapping gone since maps was read
    return regions


def copies(pid, answer):
    """Where any RUN characters of the answer in a row lie in the process's memory, as UTF-8 (Xlib's, the Wayland
    protocol's and the argument list's encoding) or UTF-32 (Tamblo's text and the drawing buffers)."""
    found = []
    regions = writable_memory(pid)
    for i in range(len(answer) - RUN + 1):
        piece = answer[i:i + RUN]
        for encoding in ("utf-8", "utf-32-le"):
            needle = piece.encode(encoding)
            for name, start, data in regions:
                at = data.find(needle)
                if at >= 0:
                    found.append(f"characters {i + 1}..{i + RUN} {piece!r} as {encoding} in {name} at {start + at:#x}")
    return found
