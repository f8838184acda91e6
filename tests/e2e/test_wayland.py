"""Smoke tests on a Wayland desktop: weston's headless backend with Xwayland. weston draws no title bars, so with
libdecor and its plugin installed Tamblo shows its own Wayland window, its title bar drawn by libdecor; asked for
the X11 front end, as it is taken where libdecor is missing, it shows an X window through Xwayland, drawn. weston
headless takes no keys from a test and gives a client no window list: which windows Tamblo mapped comes from its
own protocol log (WAYLAND_DEBUG)."""

import os
import re

from harness import MAIN_TITLE, XTestCase
from protolog import ProtocolLog, drawn_subsurfaces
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

    def test_native_window_has_a_title_bar_drawn_by_libdecor(self):
        # Without DISPLAY no X window can stand in for the native one.
        run = self.start("[Your name?]", "[tamblo_recorder]",
                         env={"TAMBLO_BACKEND": None, "DISPLAY": None, "WAYLAND_DEBUG": "client"})

        def log():
            if not run.running():
                raise AssertionError(f"tamblo ended with status {run.proc.returncode}: {run.stderr()[-500:]!r}")
            return ProtocolLog(run.stderr().decode("utf-8", "replace"))

        wait_for("the native window to be configured", lambda: log().shown(MAIN_TITLE))
        self.assertTrue(drawn_subsurfaces(log()), "no title bar drawn around the window")
        with open(f"/proc/{run.proc.pid}/maps", encoding="utf-8") as maps:
            self.assertIn("libdecor-cairo.so", maps.read())
        self.assertEqual(self.x.windows(MAIN_TITLE), [])
