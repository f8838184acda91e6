"""No copy of the answer stays in tamblo's memory once it is done with the answer: read as root reads it,
through /proc, while the window waits after a refused answer or the failure box waits after a failed start."""

import os
import random
import unittest

from harness import MAIN_TITLE, XTestCase
from screen import ANSWR, EMSG, bluish, dark, rect

# How many of the answer's characters in a row make a copy; fewer could turn up in memory by chance.
RUN = 6


def _answer(length, others):
    """A random answer of length characters, every third one drawn from others when it is given."""
    rng = random.SystemRandom()
    ascii_chars = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789#%+=?@_"
    return "".join(rng.choice(others) if others and i % 3 == 1 else rng.choice(ascii_chars) for i in range(length))


def _writable_memory(pid):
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


def _copies(pid, answer):
    """Where any RUN characters of the answer in a row lie in the process's memory, as UTF-8 (FLTK's and the
    argument list's encoding) or UTF-32 (Tamblo's text and FLTK's drawing buffer)."""
    found = []
    regions = _writable_memory(pid)
    for i in range(len(answer) - RUN + 1):
        piece = answer[i:i + RUN]
        for encoding in ("utf-8", "utf-32-le"):
            needle = piece.encode(encoding)
            for name, start, data in regions:
                at = data.find(needle)
                if at >= 0:
                    found.append(f"characters {i + 1}..{i + RUN} {piece!r} as {encoding} in {name} at {start + at:#x}")
    return found


@unittest.skipUnless(os.geteuid() == 0, "reading another process's memory needs root")
class Memory(XTestCase):
    maxDiff = None

    def test_refused_answer_leaves_no_copy(self):
        # Answers short of L=40, so refused; a shown one was drawn in the box as it was typed.
        rows = [
            ("masked, ASCII", [], _answer(39, None)),
            ("masked, accents, Japanese and emoji", [], _answer(39, "éЖΩ日🙂")),
            ("shown, ASCII", ["[P=N]"], _answer(39, None)),
            ("shown, accents, Cyrillic and Greek", ["[P=N]"], _answer(39, "éЖΩ")),
            ("shown, Japanese and emoji from fallback fonts", ["[P=N]"], _answer(39, "日🙂")),
            ("shown, short enough to be kept inline", ["[P=N]"], _answer(12, None)),
        ]
        emsg, box = rect(EMSG, self.dpi), rect(ANSWR, self.dpi, inset=2)
        for name, options, typed in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", "[L=40]", *options) as run:
                window = run.answer(typed, confirm=[])
                self.x.wait_shot(window, "the typed answer", lambda s: bluish(s.pixels(box)))
                self.x.key("Return")
                self.x.wait_shot(window, "the refused answer",
                                 lambda s: dark(s.pixels(emsg)) and not bluish(s.pixels(box)))
                self.assertEqual(self.x.windows(MAIN_TITLE), [window])
                self.assertEqual(_copies(run.proc.pid, typed), [])

    def test_answer_of_a_failed_start_leaves_no_copy(self):
        rows = [
            ("masked, ASCII", [], _answer(40, None)),
            ("masked, accents, Japanese and emoji", [], _answer(40, "éЖΩ日🙂")),
            ("shown, accents, Japanese and emoji", ["[P=N]"], _answer(40, "éЖΩ日🙂")),
            ("shown, short enough to be kept inline", ["[P=N]"], _answer(12, None)),
        ]
        for name, options, typed in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo-no-such-program --flag]", *options) as run:
                run.answer(typed)
                run.failure_box()
                self.assertEqual(_copies(run.proc.pid, typed), [])
                self.assertEqual(run.dismiss_failure(), 2)
