"""A real X input method for the XIM tests: Debian's fcitx5 with its XIM front end and its Hangul engine, headless on
a test's X server with no D-Bus. It turns typed Latin keys into Korean syllables on the two-set layout
(g k s -> 한) and commits them through XIM, so a test tells the method's commit from plain keys. Its debug log names
every XIM request it receives, which shows whether a client connected, was given the focus and sent it keys.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile

from xharness import UTF8_ENV, die_with_parent, end_process, wait_for

# The method's settings: the Hangul engine on by default in every new input context.
PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=hangul

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=hangul
Layout=

[GroupOrder]
0=Default
"""
CONFIG = """[Behavior]
ActiveByDefault=True
"""
# The front end, the X connection, the engines, and the panel that shows the composition at the spot a client
# names; without the other addons fcitx5 needs no D-Bus.
ADDONS = "xim,xcb,keyboard,hangul,classicui"
# XMODIFIERS for a client of this method.
XMODIFIERS = "@im=fcitx"


class InputMethod:
    """fcitx5 on display (an xharness Display), ready once its XIM server is announced and the engine loaded."""

    def __init__(self, display):
        self.display = display
        self.dir = tempfile.mkdtemp(prefix="tamblo-xim-")
        config = os.path.join(self.dir, "config", "fcitx5")
        os.makedirs(config)
        for name, text in (("profile", PROFILE), ("config", CONFIG)):
            with open(os.path.join(config, name), "w") as out:
                out.write(text)
        self.log_path = os.path.join(self.dir, "fcitx5.log")
        env = dict(display.env, HOME=self.dir, XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_DATA_HOME=os.path.join(self.dir, "data"), XDG_RUNTIME_DIR=self.dir, **UTF8_ENV)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("WAYLAND_DISPLAY", None)
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(
                ["fcitx5", "--disable", "all", "--enable", ADDONS, "--verbose", "default=5,xim=5,key_trace=5"],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        wait_for("fcitx5's XIM server and Hangul engine", self._ready)
        self.mark()

    def _ready(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"fcitx5 ended with status {self.proc.returncode}: {self._log()[-2000:]!r}")
        log = self._log()
        return "XIM basic init" in log and "Loaded addon hangul" in log

    def _log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def mark(self):
        """Starts a new stretch of the log for requests() and keys() to read."""
        self._from = len(self._log())

    def requests(self):
        """The XIM requests received since mark(), by name: XIM_CONNECT, XIM_SET_IC_FOCUS and so on."""
        return re.findall(r"-- (XIM_\w+)", self._log()[self._from:])

    def keys(self):
        """The key events the engine was given since mark(), as fcitx5 names them."""
        return re.findall(r"KeyEvent: Key\((\S+) ", self._log()[self._from:])

    def panel(self):
        """The upper-left corner of the panel on the screen while it shows, else None."""
        shown = self.display.x(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)]).stdout.split()
        if not shown:
            return None
        left, top, _width, _height = self.display.geometry(int(shown[0]))
        return left, top

    def kill(self):
        """Ends the method at once, as a crash would: its windows go with its connection. Returns once the X server
        has let go of the method's server selection, so every key typed afterwards reaches the client after the news
        of the method's end."""
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        wait_for("the X server to drop the method", lambda: self._server_owner() == 0)

    def _server_owner(self):
        """The window that owns the method's server selection, 0 for none."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetSelectionOwner.restype = ctypes.c_ulong
        x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.display.env["DISPLAY"].encode())
        if not display:
            raise AssertionError("no connection to the X server")
        server = "@server=" + XMODIFIERS.split("=", 1)[1]
        owner = x11.XGetSelectionOwner(display, x11.XInternAtom(display, server.encode(), 0))
        x11.XCloseDisplay(display)
        return owner

    def close(self):
        end_process(self.proc)
        shutil.rmtree(self.dir, ignore_errors=True)
