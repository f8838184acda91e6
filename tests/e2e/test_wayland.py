"""A smoke test on a Wayland desktop: weston's headless backend runs Xwayland, and Tamblo, an X client, shows
its window there, drawn. weston draws no title bars, so with libdecor and its plugin installed Tamblo would choose
its own Wayland window there (test_mutter tests that); the X11 front end is asked for, as it is taken where
libdecor is missing."""

import os
import re

from harness import XTestCase
from screen import ANSWR, PROMPT, WINDOW, dark, inked_on_white, px, rect, share
from xharness import Display, wait_for
from xsession import XSession

GREY224 = (224, 224, 224)
SOCKET = "tamblo-e2e"


class WestonSession(XSession):
    """weston with its headless backend and Xwayland, in a runtime directory of its own, with the tests' X tools
    bound to Xwayland's display, which weston opens at once and serves once the first X client connects."""

    def __init__(self):
        self.runs = []
        # The tools and their folder only: weston brings the X server, so none of XServer's Xvfb.
        Display.__init__(self, os.environ)
        try:
            self._start_weston()
        except BaseException:
            self.close()
            raise

    def _start_weston(self):
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=SOCKET)
        self.env.pop("DISPLAY", None)
        log = os.path.join(self.dir, "weston-log")
        weston = self.spawn(["weston", "--backend=headless-backend.so", "--xwayland", f"--socket={SOCKET}",
                             "--no-config", "--idle-time=0", f"--log={log}"])

        def display():
            try:
                with open(log, encoding="utf-8", errors="replace") as text:
                    said = text.read()
            except FileNotFoundError:
                said = ""
            if weston.poll() is not None:
                raise AssertionError(f"weston ended with status {weston.returncode}: {said[-500:]!r}")
            found = re.search(r"xserver listening on display (:\d+)", said)
            return found and found.group(1)

        self.display = wait_for("weston to offer an X display", display, self.timeout)
        self.env["DISPLAY"] = self.display


class Wayland(XTestCase):

    @classmethod
    def setUpClass(cls):
        cls.x = WestonSession()
        cls.addClassCleanup(cls.x.close)

    def test_window_maps_and_is_drawn(self):
        run = self.start("[Your name?]", "[tamblo_recorder]", env={"TAMBLO_BACKEND": "x11"})
        window = run.window()
        shot = self.x.wait_shot(window, "the prompt to be drawn",
                                lambda s: inked_on_white(s.pixels(rect(PROMPT, self.dpi))))
        self.save_shot(shot, "window")
        self.assertEqual((shot.width, shot.height), (px(WINDOW[2], self.dpi), px(WINDOW[3], self.dpi)))
        self.assertGreater(share(shot.pixels(rect(ANSWR, self.dpi, 4)), GREY224), 0.8, "the answer box is not drawn")
        self.x.close_window(window)
        self.assertEqual(run.wait_exit(), 1)
