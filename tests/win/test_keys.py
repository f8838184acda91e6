"""The keyboard as a user meets it on Windows: the ways to press OK, and Escape, which does nothing."""

from session import RECORDER_PATH, WineTestCase


class Keys(WineTestCase):

    def test_every_way_to_press_ok_starts_the_program(self):
        rows = [
            ("Alt+O", ["alt+o"]),
            ("Tab to the button, then space", ["Tab", "space"]),
        ]
        for name, keys in rows:
            with self.subTest(name), self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
                run.answer("blue", confirm=keys)
                self.assert_started(run, '"%s" blue' % RECORDER_PATH)

    def test_escape_leaves_the_window_open(self):
        with self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
            run.answer("abc", confirm=["Escape"])
            run.answer("", confirm=["Return"])
            self.assert_started(run, '"%s" abc' % RECORDER_PATH)
