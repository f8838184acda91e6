"""The X server of one end-to-end test group: a private Xvfb at 96 dpi with openbox, the shared X tools, and
what only these tests need on top: from the tests' own X probe, closing a window as a window manager does,
screenshots of it and the pointer's image; and the frame that the window manager puts round a window.
"""

import os
import re
import subprocess
import sys

from screen import Shot

# The X harness is shared with the Windows tests and the scripts, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from xharness import WAIT, XServer, wait_for

XPROBE = os.environ["TAMBLO_XPROBE"]


class XSession(XServer):
    """A private X server with openbox that also ends the tamblo runs still going on it when it closes."""

    def __init__(self, resources=None):
        self.runs = []
        super().__init__(wm=True, dpi=96, resources=resources)

    def close(self):
        for run in list(self.runs):
            run.stop()
        super().close()

    def close_window(self, window):
        """Sends WM_DELETE_WINDOW, as a window manager's close command does."""
        self.x([XPROBE, "close", str(window)], check=True)

    def shot(self, window):
        result = subprocess.run([XPROBE, "shot", str(window)], capture_output=True, env=self.env, timeout=WAIT)
        if result.returncode != 0:
            raise AssertionError(f"no screenshot of window {window}: {result.stderr!r}")
        return Shot(result.stdout)

    def wait_shot(self, window, what, predicate, timeout=WAIT):
        """Screenshots the window until predicate(shot) holds, and returns that shot."""
        def probe():
            shot = self.shot(window)
            return shot if predicate(shot) else None

        return wait_for(what, probe, timeout)

    def cursor(self):
        """The pointer's image now: the width and height of its opaque part, and its pixels to tell images apart."""
        out = self.x([XPROBE, "cursor"], check=True).stdout
        width, height, pixels = out.split()
        return int(width), int(height), pixels

    def frame_extents(self, window):
        """The window manager's frame around the window, as it reports it: left, right, top, bottom."""
        out = self.properties(window, "_NET_FRAME_EXTENTS")
        match = re.search(r"= (\d+), (\d+), (\d+), (\d+)", out)
        if not match:
            raise AssertionError(f"no frame extents on window {window}: {out!r}")
        return tuple(int(v) for v in match.groups())
