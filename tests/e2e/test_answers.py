"""An accepted answer reaches the started program intact, as exactly one last argument, and nothing else runs."""

import os
import shlex
import uuid

from harness import RECORDER, XTestCase
from screen import ANSWR, bluish, rect


def _marker():
    """A short path that a shell would create if one ever ran the answer; the box takes only 40 characters."""
    path = "/tmp/tq" + uuid.uuid4().hex[:6]
    assert not os.path.exists(path)
    return path


class Answers(XTestCase):

    def test_typed_answer_arrives_as_one_last_argument(self):
        made, ticked = _marker(), _marker()
        rows = [
            ("plain word", "Hello"),
            ("command substitution and separators", f"$(touch {made});|&<>"),
            ("backticks", f"`touch {ticked}`"),
            ("quotes and backslashes", "a'b\"c\\d\\\\e\\'"),
            ("globs, tilde and variables", "* ~ ? $HOME ${PATH} %s"),
            ("brackets", "[x] ] ["),
            ("accented letters", "café naïve"),
            ("Japanese", "日本語"),
            ("outside the basic plane", "x🙂y"),
            ("spaces around", "  two spaces  "),
            ("leading dash", "-rf --help"),
            ("double dash", "--"),
            ("40 double quotes", '"' * 40),
            ("40 apostrophes", "'" * 40),
            ("40 backslashes", "\\" * 40),
        ]
        for name, typed in rows:
            with self.subTest(name), self.start("[Your answer?]", "[tamblo_recorder]") as run:
                run.answer(typed)
                self.assert_started_with(run, [typed.encode()])
                self.assertEqual(run.stdout() + run.stderr(), b"", "tamblo printed something")
        for path in (made, ticked):
            self.assertFalse(os.path.exists(path), f"a shell ran the answer and created {path}")

    def test_fixed_arguments_come_first(self):
        rows = [
            ("absolute path", shlex.quote(RECORDER), []),
            ("single quotes", "tamblo_recorder 'a b' c", [b"a b", b"c"]),
            ("double quotes with escapes", 'tamblo_recorder "x \\"y\\" \\\\" z\\ w', [b'x "y" \\', b"z w"]),
            ("blanks collapse, tab separates", "tamblo_recorder   -v\t--flag=1 ", [b"-v", b"--flag=1"]),
            ("empty quoted argument", "tamblo_recorder '' x", [b"", b"x"]),
            ("nothing expanded", "tamblo_recorder $HOME ~ * `id`", [b"$HOME", b"~", b"*", b"`id`"]),
            ("quoted program name", "'tamblo_recorder' \"last one\"", [b"last one"]),
        ]
        for name, exepgm, fixed in rows:
            with self.subTest(name), self.start("[Name]", f"[{exepgm}]") as run:
                run.answer("my answer")
                self.assert_started_with(run, fixed + [b"my answer"])

    def test_box_takes_at_most_40_characters(self):
        rows = [
            ("45 letters", [], "abcdefghij" * 4 + "KLMNO", "abcdefghij" * 4),
            ("41 accented letters", [], "é" * 41, "é" * 40),
            ("exactly 40 with L=40", ["[L=40]"], "x" * 40, "x" * 40),
        ]
        for name, options, typed, expected in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", *options) as run:
                run.answer(typed)
                self.assert_started_with(run, [expected.encode()])

    def test_pasted_answer_is_cut_to_one_line_and_40_characters(self):
        rows = [
            ("one line", b"pasted words", b"pasted words"),
            ("cut at the line break", b"first line\nsecond line", b"first line"),
            ("cut to 40 characters", b"0123456789" * 5, b"0123456789" * 4),
            ("outside the basic plane", "x🙂y".encode(), "x🙂y".encode()),
        ]
        for name, clipboard, expected in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]") as run:
                self.x.copy(clipboard)
                window = run.answer("", confirm=("ctrl+v",))
                # The paste arrives through the X selection, after the key: Enter waits for its stars.
                self.x.wait_shot(window, "the pasted answer to show",
                                 lambda shot: bluish(shot.pixels(rect(ANSWR, self.dpi))))
                self.x.key("Return")
                self.assert_started_with(run, [expected])
