"""A private X server with a window manager, and the X tools the end-to-end tests drive it with.

Every wait polls for an event with a deadline; every process started here dies with the test process
(PR_SET_PDEATHSIG) and is ended by its id.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from screen import Shot

# The part shared with the Windows tests sits one folder up; WAIT, alive and wait_for are used from here too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from xserver import WAIT, alive, read_display, wait_for, wait_for_window_manager

XPROBE = os.environ["TAMBLO_XPROBE"]

UTF8_ENV = {"LC_ALL": "C.UTF-8"}

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def end_process(proc, grace=5.0):
    """Ends a process that this harness started, by its id: SIGTERM, then SIGKILL."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(grace)


class XSession:
    """A private Xvfb at 96 dpi with openbox running, and the X tools bound to it."""

    def __init__(self, resources=None):
        self.dir = tempfile.mkdtemp(prefix="tamblo-e2e-")
        self.procs = []
        self.runs = []
        try:
            self._start(resources)
        except BaseException:
            self.close()
            raise

    def _spawn(self, argv, env=None, pass_fds=(), name=None):
        log = open(os.path.join(self.dir, (name or os.path.basename(argv[0])) + ".log"), "wb")
        proc = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, pass_fds=pass_fds, preexec_fn=die_with_parent)
        log.close()
        self.procs.append(proc)
        return proc

    def _start(self, resources):
        self.env = dict(os.environ)
        read_end, write_end = os.pipe()
        try:
            xvfb = self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-dpi", "96",
                                "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        finally:
            os.close(write_end)
        self.display = read_display(read_end, xvfb, log=os.path.join(self.dir, "Xvfb.log"))
        self.env["DISPLAY"] = self.display

        # openbox gets a home of its own, so no user configuration reaches it and it writes nothing outside.
        wm_home = os.path.join(self.dir, "wm-home")
        os.mkdir(wm_home)
        wm_env = dict(self.env, HOME=wm_home, XDG_CONFIG_HOME=os.path.join(wm_home, ".config"),
                      XDG_CACHE_HOME=os.path.join(wm_home, ".cache"), XDG_DATA_HOME=os.path.join(wm_home, ".local"))
        self.wm = self._spawn(["openbox", "--sm-disable"], env=wm_env)
        wait_for_window_manager(self.env, self.wm.pid)
        if resources:
            self.x(["xrdb", "-merge"], input=resources, check=True)

    def close(self):
        for run in list(self.runs):
            run.stop()
        for proc in reversed(self.procs):
            end_process(proc)
        shutil.rmtree(self.dir, ignore_errors=True)

    # X tools, always with a deadline.
    def x(self, argv, input=None, check=False, env=None):
        result = subprocess.run(argv, input=input.encode() if isinstance(input, str) else input, capture_output=True,
                                env=env or self.env, timeout=WAIT, preexec_fn=die_with_parent)
        if check and result.returncode != 0:
            raise AssertionError(f"{argv[0]} failed with status {result.returncode}: {result.stderr!r}")
        return subprocess.CompletedProcess(argv, result.returncode, result.stdout.decode("utf-8", "replace"),
                                           result.stderr.decode("utf-8", "replace"))

    def windows(self, title):
        """The ids of the mapped windows whose title is exactly title."""
        found = self.x(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"]).stdout.split()
        return [int(w) for w in found if self.title(int(w)) == title]

    def title(self, window):
        return self.x(["xdotool", "getwindowname", str(window)]).stdout.rstrip("\n")

    def focused(self):
        out = self.x(["xdotool", "getwindowfocus"]).stdout.strip()
        return int(out) if out.isdigit() else None

    def activate(self, window):
        """Makes sure the window has the keyboard focus, asking the window manager only when it has not."""
        if self.focused() == window:
            return
        self.x(["xdotool", "windowactivate", str(window)])
        wait_for(f"window {window} to take the focus", lambda: self.focused() == window)

    def key(self, *names):
        self.x(["xdotool", "key", "--delay", "30", *names], check=True)

    def type(self, text):
        """Types text as key presses. xdotool reads it in the locale's encoding."""
        self.bind_keys({"U%04X" % ord(ch) for ch in text if ord(ch) > 0x7E})
        self.x(["xdotool", "type", "--delay", "30", "--", text], check=True, env=dict(self.env, **UTF8_ENV))

    def bind_keys(self, keysyms):
        """Gives each named keysym a key of its own for the rest of the session."""
        # For a keysym missing from the keyboard map xdotool binds a spare key just for one press and
        # unbinds it at once; a busy client that reads the map after the unbinding loses the key.
        if not hasattr(self, "_spare"):
            listing = self.x(["xmodmap", "-pke"], check=True).stdout
            self._spare = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+) =\s*$", listing, re.M)]
            self._bound = {}
        for keysym in sorted(set(keysyms) - self._bound.keys()):
            if not self._spare:
                raise AssertionError("no spare key left to bind " + keysym)
            keycode = self._spare.pop(0)
            self.x(["xmodmap", "-e", f"keycode {keycode} = {keysym} {keysym}"], check=True)
            self._bound[keysym] = keycode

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

    def geometry(self, window):
        """The window's client area on the screen: left, top, width, height."""
        info = self.x(["xwininfo", "-id", str(window)], check=True).stdout
        return tuple(int(re.search(field + r": +(-?\d+)", info).group(1))
                     for field in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def copy(self, data):
        """Puts data on the CLIPBOARD selection; xclip serves it until the session ends or another owner comes."""
        path = os.path.join(self.dir, "clip")
        with open(path, "wb") as out:
            out.write(data)
        self._spawn(["xclip", "-quiet", "-selection", "clipboard", "-i", path], name="xclip")
        wait_for("xclip to own the clipboard",
                 lambda: self.x(["xclip", "-o", "-selection", "clipboard"]).stdout == data.decode())
