"""No copy of the answer stays in tamblo's memory once it is done with the answer: read as root reads it,
through /proc, while the window waits after a refused answer or the failure box waits after a failed start."""

import os
import unittest

from harness import MAIN_TITLE, XTestCase
from memscan import copies, random_answer
from screen import ANSWR, EMSG, bluish, dark, rect

@unittest.skipUnless(os.geteuid() == 0, "reading another process's memory needs root")
class Memory(XTestCase):
    maxDiff = None

    def test_refused_answer_leaves_no_copy(self):
        # Answers short of L=40, so refused; a shown one was drawn in the box as it was typed.
        rows = [
            ("masked, ASCII", [], random_answer(39, None)),
            ("masked, accents, Japanese and emoji", [], random_answer(39, "éЖΩ日🙂")),
            ("shown, ASCII", ["[P=N]"], random_answer(39, None)),
            ("shown, accents, Cyrillic and Greek", ["[P=N]"], random_answer(39, "éЖΩ")),
            ("shown, Japanese and emoji from fallback fonts", ["[P=N]"], random_answer(39, "日🙂")),
            ("shown, short enough to be kept inline", ["[P=N]"], random_answer(12, None)),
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
                self.assertEqual(copies(run.proc.pid, typed), [])

    def test_answer_of_a_failed_start_leaves_no_copy(self):
        rows = [
            ("masked, ASCII", [], random_answer(40, None)),
            ("masked, accents, Japanese and emoji", [], random_answer(40, "éЖΩ日🙂")),
            ("shown, accents, Japanese and emoji", ["[P=N]"], random_answer(40, "éЖΩ日🙂")),
            ("shown, short enough to be kept inline", ["[P=N]"], random_answer(12, None)),
        ]
        for name, options, typed in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo-no-such-program --flag]", *options) as run:
                run.answer(typed)
                run.failure_box()
                self.assertEqual(copies(run.proc.pid, typed), [])
                self.assertEqual(run.dismiss_failure(), 2)
