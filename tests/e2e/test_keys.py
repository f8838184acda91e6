"""The keyboard as a user meets it: the ways to press OK, Tab, Escape, the focus, a new layout, and short answers."""

import re

from harness import MAIN_TITLE, XTestCase
from screen import ANSWR, EMSG, PROMPT, bluish, dark, inked_on_white, rect, share
from xharness import wait_for


class Keys(XTestCase):

    def test_window_takes_focus_with_caret_in_box(self):
        with self.start("[Name]", "[tamblo_recorder]") as run:
            window = run.window()
            wait_for("the query window to take the focus", lambda: self.x.focused() == window)
            self.x.type("typed at once")
            self.x.key("Return")
            self.assert_started_with(run, [b"typed at once"])

    def test_every_way_to_press_ok_starts_the_program(self):
        rows = [
            ("Enter", ["Return"]),
            ("keypad Enter", ["KP_Enter"]),
            ("Alt+O", ["alt+o"]),
            ("Tab to the button, then space", ["Tab", "space"]),
            ("Tab to the button, then Enter", ["Tab", "Return"]),
        ]
        for name, keys in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]") as run:
                run.answer("abc", confirm=keys)
                self.assert_started_with(run, [b"abc"])

    def test_tab_moves_between_box_and_button(self):
        rows = [
            # Keys typed while the button has the focus do not reach the box.
            ("Tab leaves the box", ["Tab"], "cd", ["Return"], b"ab"),
            ("Shift+Tab leaves the box", ["shift+Tab"], "cd", ["Return"], b"ab"),
            # A second Tab comes back to the box; End drops any selection that focusing made.
            ("Tab twice comes back", ["Tab", "Tab", "End"], "cd", ["Return"], b"abcd"),
        ]
        for name, moves, more, confirm, expected in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", "[P=N]") as run:
                run.answer("ab", confirm=moves)
                self.x.type(more)
                self.x.key(*confirm)
                self.assert_started_with(run, [expected])

    def test_dead_keys_and_compose_sequences_type_their_character(self):
        # The pointer stays off the window, so only Tamblo itself can have opened the input method in time.
        self.x.move_pointer(0, 0)
        self.x.bind_keys({"dead_acute", "dead_diaeresis", "Multi_key"})
        rows = [
            ("dead acute", ["dead_acute", "e"], "é"),
            ("dead diaeresis on a capital", ["dead_diaeresis", "shift+a"], "Ä"),
            ("Multi_key sequence", ["Multi_key", "quotedbl", "o"], "ö"),
            ("Multi_key to a sign", ["Multi_key", "equal", "e"], "€"),
        ]
        for name, keys, composed in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", "[P=N]") as run:
                run.answer("a", confirm=keys)
                self.x.key("Return")
                self.assert_started_with(run, [("a" + composed).encode()])

    def test_a_layout_changed_while_the_window_is_open_is_followed(self):
        # xdotool types each character with the key the layout in force has for it: German swaps Y and Z.
        layout = re.search(r"^layout:\s*(\S+)", self.x.x(["setxkbmap", "-query"], check=True).stdout, re.M).group(1)
        with self.start("[Name]", "[tamblo_recorder]", "[P=N]") as run:
            run.answer("ab", confirm=[])
            self.x.x(["setxkbmap", "de"], check=True)
            self.addCleanup(self.x.x, ["setxkbmap", layout], check=True)
            self.x.type("yz")
            self.x.key("Return")
            self.assert_started_with(run, [b"abyz"])

    def test_escape_leaves_window_open(self):
        with self.start("[Name]", "[tamblo_recorder]") as run:
            run.answer("ab", confirm=["Escape"])
            self.x.type("cd")
            self.x.key("Return")
            self.assert_started_with(run, [b"abcd"])

    def test_short_answer_is_refused_and_window_stays(self):
        rows = [
            ("empty", [], "", ["Return"]),
            ("spaces only", [], "   ", ["Return"]),
            ("two letters for L=3", ["[L=3]"], "ab", ["Return"]),
            ("two letters in spaces for L=3", ["[L=3]"], "  ab  ", ["Return"]),
            ("39 letters for L=40", ["[L=40]"], "y" * 39, ["Return"]),
            ("refused from the button", ["[L=3]"], "ab", ["Tab", "space"]),
        ]
        for name, options, typed, confirm in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", *options) as run:
                window = run.window()
                minlen = int(options[0][3:-1]) if options else 1
                emsg, box = rect(EMSG, self.dpi), rect(ANSWR, self.dpi, inset=2)
                # The whole window drawn: the prompt's ink on white, and white where the message will go.
                shot = self.x.wait_shot(window, "the window to be drawn",
                                        lambda s: inked_on_white(s.pixels(rect(PROMPT, self.dpi)))
                                        and share(s.pixels(emsg), (255, 255, 255)) >= 0.5)
                self.assertEqual(dark(shot.pixels(emsg)), [], "a message shows before OK")

                run.answer(typed, confirm=confirm)
                shot = self.x.wait_shot(window, "the message under the box", lambda s: dark(s.pixels(emsg)))
                self.save_shot(shot, "refused")
                self.assertTrue(run.running())
                self.assertEqual(self.x.windows(MAIN_TITLE), [window])
                self.assertIsNone(run.record())
                self.assertFalse(bluish(shot.pixels(box)), "the box was not emptied")

                # The focus is back in the box, the box is empty, and typing leaves the message standing.
                self.x.type("k")
                shot = self.x.wait_shot(window, "the typed letter", lambda s: bluish(s.pixels(box)))
                self.assertTrue(dark(shot.pixels(emsg)), "typing cleared the message")
                valid = "k" * max(minlen, 3)
                self.x.type(valid[1:])
                self.x.key("Return")
                self.assert_started_with(run, [valid.encode()])
