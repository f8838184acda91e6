"""Right-to-left answers in the Wayland window's plain answer box, on the tests' own compositor: typed Hebrew and
Arabic reach the program in the order they were typed, arrow keys move the caret on screen, a click hits the
letter under it, and the box draws Hebrew letters right to left.

Every expected answer is worked out by hand from the text's order on screen (Unicode's bidirectional algorithm) and
Pango's caret rules, as GTK's entry moves: the caret at an offset stands after the character before it when that
one runs in the line's direction, else before the character after it, and Left and Right step to the next such
place on screen."""

import os

from screen import ANSWR, Shot, px, rect
from testcomp import CompositorTestCase
from xharness import wait_for

ARGS = ("[Your name?]", "[tamblo_recorder]", "[P=N]")
# Keys of their own for every character the tests type beyond ASCII.
EXTRA = "אבגשלוםمااسك"
GREY224 = (224, 224, 224)
BLACK = (0, 0, 0)


class WaylandBidi(CompositorTestCase):

    def start_typed(self, text):
        """tamblo on a fresh compositor with text typed into its focused answer box; the run and its window."""
        run = self.start(*ARGS, options=["--keymap-extra", EXTRA])
        window = run.answer(text, confirm=())
        return run, window

    def shot(self, run, window):
        path = os.path.join(run.session.dir, "shot.ppm")
        run.session.command(f"shot {window} {path}")
        with open(path, "rb") as ppm:
            return Shot(ppm.read())

    def drawn_unfocused(self, text):
        """The box's text area, column by column, once text is typed and Tab has taken the focus (and the caret)
        away: each column a tuple of pixels, and the window's x of the first."""
        run, window = self.start_typed(text)
        run.session.key("Tab")
        x0, y0, x1, y1 = rect(ANSWR, 96, inset=2)

        def probe():
            shot = self.shot(run, window)
            pixels = shot.pixels((x0, y0, x1, y1))
            return shot if BLACK not in pixels and any(p != GREY224 for p in pixels) else None

        shot = wait_for(f"{text!r} drawn without a caret", probe)
        self.save_shot(shot, text.encode().hex())
        columns = [tuple(shot.pixel(x, y) for y in range(y0, y1)) for x in range(x0, x1)]
        run.stop()
        return columns, x0

    def save_shot(self, shot, name):
        out_dir = os.environ.get("TAMBLO_E2E_SHOTS")
        if out_dir:
            os.makedirs(out_dir, exist_ok=True)
            shot.save_png(os.path.join(out_dir, f"{self.id()}-{name}.png"))

    def test_typed_right_to_left_answers_reach_the_program_in_typed_order(self):
        for text in ("אבג", "ما اسمك", "שלום 123 abc"):
            with self.subTest(text=text):
                run, _ = self.start_typed(text)
                run.session.key("Return")
                self.assertEqual(run.wait_record().args, [text.encode()])
                self.assertEqual(run.wait_exit(), 0)

    def test_arrow_keys_move_the_caret_on_screen(self):
        cases = [
            # "abc אבג" shows as "abc גבא", the caret at the end at the far right. Left crosses א, and Left again
            # crosses ב: the caret stands between ג and ב on screen, the place of offset 6 (after ב in typed order;
            # the letter right of it, ב, comes first). So x goes between ב and ג.
            ("abc אבג", ["Left", "Left"], "abc אבxג"),
            # Three Lefts from the end cross א, ב and ג: the caret stands right of the space, after it in typed order.
            ("abc אבג", ["Left", "Left", "Left"], "abc xאבג"),
            # "שלום 123 abc" reads right to left and shows as "abc 123 םולש"; End is the text's end, at the far left.
            # Right crosses a: the caret stands between a and b, after a in typed order.
            ("שלום 123 abc", ["End", "Right"], "שלום 123 axbc"),
            # Home is the far right; Ctrl+Left crosses the word שלום, to the space's right: after ם in typed order.
            ("שלום 123 abc", ["Home", "ctrl+Left"], "שלוםx 123 abc"),
            # From the far left Ctrl+Right crosses abc, to the right of the space between abc and 123 on screen:
            # that space follows the digits in typed order, and the caret stands before "abc".
            ("שלום 123 abc", ["End", "ctrl+Right"], "שלום 123 xabc"),
        ]
        for typed, keys, expected in cases:
            with self.subTest(typed=typed, keys=keys):
                run, _ = self.start_typed(typed)
                run.session.key(*keys)
                run.session.type("x")
                run.session.key("Return")
                self.assertEqual(run.wait_record().args, [expected.encode()])
                self.assertEqual(run.wait_exit(), 0)

    def test_a_click_puts_the_caret_at_the_letter_under_it(self):
        # "abc אבג" shows as "abc גבא": the ink's rightmost stretch is א, and the first after the widest gap (the
        # space) is ג. The right half of א, the first Hebrew letter typed, is the place before it (offset 4); the
        # left half of ג, the last, is the place after it, the text's end.
        columns, x0 = self.drawn_unfocused("abc אבג")
        inked = [i for i, column in enumerate(columns) if any(p != GREY224 for p in column)]
        gaps = [(inked[k + 1] - inked[k], inked[k + 1]) for k in range(len(inked) - 1)]
        hebrew_left = max(gaps)[1]
        cases = [
            ("right edge of א", x0 + inked[-1], "abc xאבג"),
            ("left edge of ג", x0 + hebrew_left + 1, "abc אבגx"),
        ]
        top = px(ANSWR[1], 96) + px(ANSWR[3], 96) // 2
        for name, x, expected in cases:
            with self.subTest(name):
                run, window = self.start_typed("abc אבג")
                run.session.command(f"pointer {window} {x} {top}")
                run.session.command("button 272 down")
                run.session.command("button 272 up")
                run.session.type("x")
                run.session.key("Return")
                self.assertEqual(run.wait_record().args, [expected.encode()])
                self.assertEqual(run.wait_exit(), 0)

    def test_hebrew_letters_are_drawn_right_to_left(self):
        # Each letter drawn alone, at the text's left edge, gives its ink as a run of columns; in "אבג" each run must
        # show again further right the earlier the letter was typed. Neighbouring letters may ink a shared column,
        # so a run is found where at most one column's worth of its pixels differ.
        line, _ = self.drawn_unfocused("אבג")
        places = []
        for letter in "אבג":
            alone, _ = self.drawn_unfocused(letter)
            inked = [i for i, column in enumerate(alone) if any(p != GREY224 for p in column)]
            self.assertTrue(inked, f"{letter} drew no ink")
            glyph = alone[inked[0]:inked[-1] + 1]

            def differing(at, glyph=glyph):
                return sum(a != b for column, other in zip(glyph, line[at:at + len(glyph)])
                           for a, b in zip(column, other))

            found = [at for at in range(len(line) - len(glyph) + 1) if differing(at) <= len(glyph[0])]
            self.assertEqual(len(found), 1, f"{letter}'s ink found at {found} in the line")
            places.append(found[0])
        self.assertGreater(places[0], places[1], "א is not right of ב")
        self.assertGreater(places[1], places[2], "ב is not right of ג")
