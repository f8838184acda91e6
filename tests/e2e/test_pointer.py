"""The pointer on the query window as a user meets it: dragging and double-clicking select in the answer box, which
typing then replaces, and the pointer shows an I-beam over the box alone."""

from harness import XTestCase
from screen import ANSWR, OKBUT, PROMPT, px
from xharness import wait_for


class Pointer(XTestCase):

    def x_in(self, box, dx):
        """The x, in the window, dx pixels into a box, or -dx from its right edge when dx is negative."""
        return px(box[0], self.dpi) + (dx if dx >= 0 else px(box[2], self.dpi) + dx)

    def point(self, window, x, y):
        """Moves the pointer to x, y in the window's client area."""
        left, top, _, _ = self.x.geometry(window)
        self.x.move_pointer(left + x, top + y)

    def point_into(self, window, box, dx, dy):
        """Moves the pointer dx, dy pixels into a box of the window."""
        self.point(window, self.x_in(box, dx), px(box[1], self.dpi) + dy)

    def test_dragging_selects_what_typing_replaces(self):
        # From the end of the text to the box's left edge, from the text's start to the box's right edge, and from
        # the end straight past the window's left edge: the drag goes on, the pointer's events staying with the
        # window.
        rows = [
            ("right to left", -4, [1]),
            ("left to right", 1, [-4]),
            ("out of the window", -4, [None]),
        ]
        y = px(ANSWR[1], self.dpi) + 12
        for name, start, moves in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", "[P=N]") as run:
                window = run.answer("hello world", confirm=[])
                self.point(window, self.x_in(ANSWR, start), y)
                self.x.x(["xdotool", "mousedown", "1"], check=True)
                for dx in moves:
                    self.point(window, -20 if dx is None else self.x_in(ANSWR, dx), y)
                self.x.x(["xdotool", "mouseup", "1"], check=True)
                self.x.type("Z")
                self.x.key("Return")
                self.assert_started_with(run, [b"Z"])

    def test_double_click_selects_a_word(self):
        rows = [
            ("the word under the pointer", ["[P=N]"], b"Y world"),
            # A masked box's text is one word: what it holds shows nothing of its words.
            ("a masked box's whole text", [], b"Y"),
        ]
        for name, options, expected in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", *options) as run:
                window = run.answer("hello world", confirm=[])
                self.point_into(window, ANSWR, 6, 12)
                self.x.x(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], check=True)
                self.x.type("Y")
                self.x.key("Return")
                self.assert_started_with(run, [expected])

    def test_pointer_is_an_i_beam_over_the_answer_box_alone(self):
        with self.start("[Name]", "[tamblo_recorder]") as run:
            window = run.window()
            self.point_into(window, PROMPT, 10, 5)
            arrow = wait_for("the pointer's image over the prompt", self.x.cursor)
            self.point_into(window, ANSWR, 20, 12)
            beam = wait_for("another image over the answer box", lambda: (lambda c: c if c != arrow else None)(
                self.x.cursor()))
            width, height, _ = beam
            self.assertGreater(height, 2 * width, f"not an I-beam: {width} by {height} pixels")
            rows = [("OK", OKBUT, 10, 10), ("the prompt", PROMPT, 10, 5)]
            for name, box, dx, dy in rows:
                with self.subTest(name):
                    self.point_into(window, box, dx, dy)
                    wait_for(f"the arrow over {name}", lambda: self.x.cursor() == arrow)
                    self.point_into(window, ANSWR, 20, 12)
                    wait_for("the I-beam again", lambda: self.x.cursor() == beam)
