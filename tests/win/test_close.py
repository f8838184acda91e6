"""Closing the window on Windows starts nothing."""

from session import RECORDER_PATH, WineTestCase
from xharness import MAIN_TITLE


class Close(WineTestCase):

    def test_alt_f4_closes_the_window_and_starts_nothing(self):
        with self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
            # An acceptable answer waits in the box: closing must not start it.
            run.answer("abc", confirm=[])
            run.close_with(MAIN_TITLE, "alt+F4")
            self.assert_started_nothing(run, 1)
