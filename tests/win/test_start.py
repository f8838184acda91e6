"""How the program is started on Windows: its window opens minimized unless option W says otherwise."""

from session import MINIMIZED, NORMAL, RECORDER_PATH, WineTestCase


class Start(WineTestCase):

    def test_show_mode_follows_option_w(self):
        rows = [
            ("no W: minimized", "", MINIMIZED),
            ("W=Y: normal", " [W=Y]", NORMAL),
        ]
        for name, option, show in rows:
            with self.subTest(name), self.start('[Name?] ["%s"]%s' % (RECORDER_PATH, option)) as run:
                run.answer("blue")
                self.assert_started(run, '"%s" blue' % RECORDER_PATH, show)
