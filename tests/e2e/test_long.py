"""A prompt of any length: the window shows its beginning, as much as fits, and works as with any other prompt.

The prompt comes from whoever writes the command line. Linux takes up to 128 KiB in one argument, so a long prompt
comes in several arguments, which tamblo joins with spaces."""

import os

from harness import XTestCase
from screen import PROMPT, inked_on_white, rect

ARGUMENT = 125_000  # bytes of UTF-8 in one argument; Linux takes at most 128 KiB in one

# Unassigned code points (Unicode's plane 4), which no font has, each drawn as a box after a fruitless look-up.
FIRST_UNASSIGNED = 0x40000


def arguments(text):
    """The prompt group [text], split between characters into arguments that tamblo joins with spaces."""
    per_part = ARGUMENT // len(max(text, key=lambda c: len(c.encode())).encode())
    parts = [text[i:i + per_part] for i in range(0, len(text), per_part)]
    parts[0], parts[-1] = "[" + parts[0], parts[-1] + "]"
    return parts


class LongPrompts(XTestCase):

    def answer_and_check(self, run, window, name):
        shot = self.x.wait_shot(window, "the prompt to be drawn", lambda s: inked_on_white(s.pixels(rect(PROMPT, 96))))
        self.save_shot(shot, name)
        run.answer("fine")
        self.assert_started_with(run, [b"fine"])

    def test_half_a_megabyte_prompt_shows_its_beginning_and_takes_an_answer(self):
        run = self.start(*arguments("a" * (4 * ARGUMENT)), "[tamblo_recorder]")
        self.answer_and_check(run, run.window(), "ascii")

    def test_characters_no_font_has_are_looked_up_only_as_far_as_the_prompt_shows(self):
        # At 96 dpi the prompt is 249 pixels wide and shows 2 lines and part of a third: a few hundred characters.
        prompt = "".join(chr(FIRST_UNASSIGNED + i) for i in range(100_000))
        matches = os.path.join(self.x.dir, "matches")
        run = self.start(*arguments(prompt), "[tamblo_recorder]",
                         env={"LD_PRELOAD": os.environ["TAMBLO_FONT_MATCHES_LIB"], "TAMBLO_FONT_MATCHES": matches})
        self.answer_and_check(run, run.window(), "unassigned")
        with open(matches, encoding="ascii") as f:
            self.assertLess(int(f.read()), 2_000)
